#pragma once

// The parameter lists of the project document's node kinds, for the tables that define its named
// accessors (included by those sources only).

// A parameter list followed by a comma, or nothing for an empty list; and the reverse.
#define VOX_PARAMS_THEN(...) __VA_ARGS__ __VA_OPT__(, )
#define VOX_THEN_PARAMS(...) __VA_OPT__(, ) __VA_ARGS__

#define VOX_S const QString &ASection
#define VOX_P const QString &ASection, const QString &AParameterName
#define VOX_M const QString &AMapName
#define VOX_MV const QString &AMapName, const QString &AViewName
#define VOX_C const TDynamicStringArray &AParentChapterNames, const QString &AChapterName
#define VOX_ML const QString &AMapName, const TDynamicStringArray &AParentLayerNames, const QString &ALayerName
#define VOX_VL                                                                                                         \
  const QString &AMapName, const QString &AViewName, const TDynamicStringArray &AParentLayerNames,                     \
      const QString &ALayerName
