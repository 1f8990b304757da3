#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

class TGIS_IniFile;

// The numbers of the section families of one header ("VarovEDE Layer", "VarovEDE Group") by the
// name they store, so that finding the family of each of a project's thousands of layers does not
// read the names of all the families before it.
//
// Made from the text on the first look-up, and again only after a change that can move a stored
// name: a Name or Path key of a family's first section written or deleted, such a section
// erased, the whole text replaced (Changed, from the INI file's change listener).
class TGIS_IniFamilyIndex
{
public:
  explicit TGIS_IniFamilyIndex(const QString &header) : FHeader(header) {}

  // The first n (from 1, before the first family storing no name) whose family stores name or
  // bare (compared exactly); 0 when none does.
  int32_t Find(TGIS_IniFile &ini, const QString &name, const QString &bare);
  void Changed(const QString &section, const QString &key);

private:
  void Build(TGIS_IniFile &ini);

  QString FHeader;
  bool FValid = false;
  QHash<QString, int32_t> FFirstByName;
};

// The name a family's first section stores for its layer or group: Name, or else the file name of
// Path; the empty text when there is neither.
QString GisIniStoredLayerName(TGIS_IniFile &ini, const QString &section);
