#pragma once

#include <QPoint>
#include <QString>

#include <optional>

class QObject;

// A map shown to the reader answers where a place of the Earth lies on it: the point, in the map
// widget's own pixels, of the place given in WGS 84 degrees (longitude, latitude), or nothing when
// the place is not in sight. A scripted run clicks that point, so "a click on France" lands on
// France whatever the window's size, the map's extent or its coordinate system.
class TvoxScenarioMapPlaces
{
public:
  virtual ~TvoxScenarioMapPlaces() = default;
  virtual std::optional<QPoint> ScenarioPointOfPlace(double ALongitude, double ALatitude) const = 0;
};

// Where a scripted run of the program (the screenshot scenarios) finds what it clicks: a question
// names a thing by the text the reader sees, and the answer is its centre in screen pixels, so a
// script follows the program's layout instead of fixed positions.
//
// Questions, one line each:
//   find TEXT   the centre of a visible row of a list or tree, a button, a tool button (by its
//               command's caption or tooltip, "&" marks dropped), a tab or a widget (by object name)
//               that reads TEXT
//   check TEXT  the check box of the visible row that reads TEXT
//   map LON LAT the place of a visible map (a widget that is a TvoxScenarioMapPlaces) where the
//               place of WGS 84 longitude LON and latitude LAT (degrees) lies
//   current     the text of the current cell of the list, tree or grid that has the focus (the
//               row's first text when that cell has none)
//   title       the title of the active window
// The answer is "X Y" for a place, the text for "current" and "title", and "none" when nothing fits.
QString voxAnswerScenarioQuestion(const QString &question);

// Answers questions through files of FOLDER while the program runs: a question written to
// FOLDER/question (renamed there whole) is read and removed, and its answer written whole to
// FOLDER/answer. The program does this only when its environment names the folder in
// CARTEVA_SCENARIO_FOLDER, so an ordinary run never polls. The timer belongs to PARENT.
void voxServeScenarioQuestions(QObject *parent);
