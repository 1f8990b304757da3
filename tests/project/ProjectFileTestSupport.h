#pragma once

#include "platform/rtl/Exception.h"
#include "project/voxJSONHelper.h"
#include "project/voxProjectFile.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

// A document held in memory (no file name), filled from JSON source text.
inline std::unique_ptr<TvoxProjectFile> ProjectOf(const char *json)
{
  auto document = std::make_unique<TvoxProjectFile>(QString());
  document->SetText(QString::fromUtf8(json));
  return document;
}

inline std::string Compact(const TJSONAncestor *value)
{
  return JSONToText(value).toStdString();
}

inline std::string RootText(TvoxProjectFile &document)
{
  return document.GetRootString(false, false).toStdString();
}

// The message of what the action raises, or "(nothing raised)".
inline std::string MessageOf(const std::function<void()> &action)
{
  try {
    action();
  } catch (const Exception &error) {
    return error.Message().toStdString();
  }
  return "(nothing raised)";
}
