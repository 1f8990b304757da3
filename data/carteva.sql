-- The program database: the published projects and the pictures and symbols their layers name.
-- Only read by the program. Written for SQLite 3.15.

-- One project a row: its identifier, the text the reader sees, and the project document (JSON).
CREATE TABLE voxProject (
  IntID INTEGER PRIMARY KEY,
  ExtID TEXT NOT NULL UNIQUE,
  Description TEXT NOT NULL DEFAULT '',
  Project TEXT NOT NULL DEFAULT ''
);

-- A picture or symbol file, by its name without extension, with the file's content.
CREATE TABLE voxBitmapAndSymbol (
  ExtID TEXT NOT NULL PRIMARY KEY,
  Resource BLOB
);

-- The sample collection: one world map drawn from the Natural Earth shapefiles that the build
-- copies to data/naturalearth beside the program, with two views and a chapter for each; and the
-- map "Geoid" of the EGM96 geoid grid (data/geoid) under the countries' outlines, with its chapter.
-- The world map keeps its layers' configurations, so that the reader can reset either layer to them;
-- a configuration names the layer's system, which reading it applies.
INSERT INTO voxProject (IntID, ExtID, Description, Project) VALUES (1, 'World', 'World', '{
  "Version": "1.0",
  "Name": "frmWorld",
  "Settings": {
    "Editor": {},
    "Client": {
      "Active.Chapter.Name": "World",
      "Chapters.CaptionColumn.Position": "0",
      "Chapters.CaptionColumn.Width": "148"
    },
    "Common": {}
  },
  "Maps": {
    "World": {
      "Caption": "World",
      "Project": {
        "VarovEDE": {
          "voxBasePath": "data/naturalearth"
        },
        "VarovEDE Layer1": {
          "Name": "countries",
          "Path": "countries.shp",
          "Legend": "Countries",
          "Area.ShowLegend": "True",
          "Area.Color": "238:232:213",
          "Area.OutlineColor": "120:120:120",
          "Area.OutlineWidth": "1",
          "Label.Field": "NAME",
          "Label.Position": "MIDDLECENTER:UPCENTER:DOWNCENTER:FLOW",
          "Label.Alignment": "CENTER",
          "Label.Allocator": "YES",
          "Label.Duplicates": "NO",
          "Label.Font.Name": "Arial",
          "Label.Font.Size": "8",
          "Label.Font.Color": "45:45:45",
          "Label.Pattern": "TRANSPARENT",
          "Label.Color": "255:255:255",
          "Label.OutlineStyle": "CLEAR",
          "Label.SmartSize": "-30"
        },
        "VarovEDE Layer2": {
          "Name": "disputed_borders",
          "Path": "disputed_borders.shp",
          "Legend": "Disputed borders",
          "Line.ShowLegend": "True",
          "Line.Color": "200:40:40",
          "Line.Width": "1"
        }
      },
      "Views": {
        "Europe": {
          "Caption": "Europe",
          "Layers": {},
          "Settings": {
            "Editor": {},
            "Client": {"Map.StartupVisibleExtent": "-25;34;45;72"},
            "Common": {"Map.CoordinateSystem": "4326;", "Map.CSWasSet": "True"}
          }
        },
        "South America": {
          "Caption": "South America",
          "Layers": {
            "countries": {
              "Configuration": {
                "VarovEDE Layer": {
                  "Name": "countries",
                  "Caption": "countries",
                  "CS.EPSG": "4326",
                  "Legend": "Countries",
                  "Area.ShowLegend": "True",
                  "Area.Color": "238:232:213",
                  "Area.OutlineColor": "120:120:120",
                  "Area.OutlineWidth": "1",
                  "voxArea.Bitmap": "hatch.png",
                  "Label.Field": "NAME",
                  "Label.Position": "MIDDLECENTER:UPCENTER:DOWNCENTER:FLOW",
                  "Label.Alignment": "CENTER",
                  "Label.Allocator": "YES",
                  "Label.Duplicates": "NO",
                  "Label.Font.Name": "Arial",
                  "Label.Font.Size": "8",
                  "Label.Font.Color": "45:45:45",
                  "Label.Pattern": "TRANSPARENT",
                  "Label.Color": "255:255:255",
                  "Label.OutlineStyle": "CLEAR",
                  "Label.SmartSize": "-30"
                }
              },
              "Layers": {},
              "Settings": {"Editor": {}, "Client": {}, "Common": {}}
            }
          },
          "Settings": {
            "Editor": {},
            "Client": {"Map.StartupVisibleExtent": "-82;-56;-34;13"},
            "Common": {"Map.CoordinateSystem": "4326;", "Map.CSWasSet": "True"}
          }
        }
      },
      "Layers": {
        "countries": {
          "Configuration": {
            "VarovEDE Layer": {
              "Name": "countries",
              "Caption": "countries",
              "CS.EPSG": "4326",
              "Legend": "Countries",
              "Area.ShowLegend": "True",
              "Area.Color": "238:232:213",
              "Area.OutlineColor": "120:120:120",
              "Area.OutlineWidth": "1",
              "Label.Field": "NAME",
              "Label.Position": "MIDDLECENTER:UPCENTER:DOWNCENTER:FLOW",
              "Label.Alignment": "CENTER",
              "Label.Allocator": "YES",
              "Label.Duplicates": "NO",
              "Label.Font.Name": "Arial",
              "Label.Font.Size": "8",
              "Label.Font.Color": "45:45:45",
              "Label.Pattern": "TRANSPARENT",
              "Label.Color": "255:255:255",
              "Label.OutlineStyle": "CLEAR",
              "Label.SmartSize": "-30"
            }
          },
          "Layers": {},
          "Settings": {"Editor": {}, "Client": {}, "Common": {}}
        },
        "disputed_borders": {
          "Configuration": {
            "VarovEDE Layer": {
              "Name": "disputed_borders",
              "Caption": "disputed_borders",
              "CS.EPSG": "4326",
              "Legend": "Disputed borders",
              "Line.ShowLegend": "True",
              "Line.Color": "200:40:40",
              "Line.Width": "1"
            }
          },
          "Layers": {},
          "Settings": {"Editor": {}, "Client": {}, "Common": {}}
        }
      },
      "Settings": {
        "Editor": {},
        "Client": {"Map.StartupVisibleExtent": "-180;-90;180;84", "Map.ShowNorthArrow": "True", "Map.ShowScale": "True",
                   "Map.CoordinateDisplayType": "mcdtDegreeTenth"},
        "Common": {"Map.CoordinateSystem": "4326;", "Map.CSWasSet": "True"}
      }
    },
    "Geoid": {
      "Caption": "Geoid heights",
      "Project": {
        "VarovEDE": {
          "voxBasePath": "data"
        },
        "VarovEDE Layer1": {
          "Name": "geoid",
          "Path": "geoid/egm96.grd",
          "Legend": "Geoid height",
          "Pixel.GridShadow": "False",
          "Pixel.AltitudeMapZone1": "-110,-100,40:69:174",
          "Pixel.AltitudeMapZone2": "-100,-90,61:87:182,-100 m",
          "Pixel.AltitudeMapZone3": "-90,-80,81:104:189",
          "Pixel.AltitudeMapZone4": "-80,-70,102:122:197",
          "Pixel.AltitudeMapZone5": "-70,-60,122:140:205",
          "Pixel.AltitudeMapZone6": "-60,-50,142:158:212",
          "Pixel.AltitudeMapZone7": "-50,-40,163:175:220,-50 m",
          "Pixel.AltitudeMapZone8": "-40,-30,183:193:228",
          "Pixel.AltitudeMapZone9": "-30,-20,204:211:236",
          "Pixel.AltitudeMapZone10": "-20,-10,224:228:243",
          "Pixel.AltitudeMapZone11": "-10,0,245:246:251",
          "Pixel.AltitudeMapZone12": "0,10,251:242:242,0 m",
          "Pixel.AltitudeMapZone13": "10,20,244:217:217",
          "Pixel.AltitudeMapZone14": "20,30,237:191:191",
          "Pixel.AltitudeMapZone15": "30,40,230:166:166",
          "Pixel.AltitudeMapZone16": "40,50,222:140:140",
          "Pixel.AltitudeMapZone17": "50,60,215:114:114,50 m",
          "Pixel.AltitudeMapZone18": "60,70,208:89:89",
          "Pixel.AltitudeMapZone19": "70,80,201:63:63",
          "Pixel.AltitudeMapZone20": "80,90,194:38:38"
        },
        "VarovEDE Layer2": {
          "Name": "countries",
          "Path": "naturalearth/countries.shp",
          "Legend": "Countries",
          "Area.ShowLegend": "False",
          "Area.Pattern": "TRANSPARENT",
          "Area.OutlineColor": "60:60:60",
          "Area.OutlineWidth": "1"
        }
      },
      "Views": {},
      "Layers": {},
      "Settings": {
        "Editor": {},
        "Client": {"Map.StartupVisibleExtent": "-180;-90;180;90", "Map.ShowScale": "True",
                   "Map.CoordinateDisplayType": "mcdtDegreeTenth"},
        "Common": {"Map.CoordinateSystem": "4326;", "Map.CSWasSet": "True"}
      }
    }
  },
  "Chapters": {
    "World": {
      "Caption": "World",
      "Chapters": {
        "Europe": {
          "Caption": "Europe",
          "Chapters": {},
          "Settings": {"Editor": {}, "Client": {}, "Common": {"MapOrViewLink": "Europe"}}
        },
        "South America": {
          "Caption": "South America",
          "Chapters": {},
          "Settings": {"Editor": {}, "Client": {}, "Common": {"MapOrViewLink": "South America"}}
        }
      },
      "Settings": {"Editor": {}, "Client": {}, "Common": {"MapOrViewLink": "World"}}
    },
    "Geoid heights": {
      "Caption": "Geoid heights",
      "Chapters": {},
      "Settings": {"Editor": {}, "Client": {}, "Common": {"MapOrViewLink": "Geoid"}}
    }
  }
}');

-- The picture the "South America" view fills the countries with (tools/sample_bitmaps.sh).
INSERT INTO voxBitmapAndSymbol (ExtID, Resource) VALUES ('hatch', X'89504E470D0A1A0A0000000D4948445200000010000000100203000000629D17F200000009504C54458A7F5AE2DCC7EEE8D5BDBC0AAF000000394944415408D70DC83101C0300CC4C0EF121046633C466310592294D572C3E5C04DC166A003EF937B644B7A62114BB6A48758C42216B188F57EFB8C1FE12ACEBAF80000000049454E44AE426082');

-- The map "Earth": the photograph of data/earth under the countries' outlines, with a view over
-- Europe in an equal-area system, and a chapter for each. Added to the project "World" after its
-- other maps and chapters, so that each map of the collection keeps a statement of its own.
UPDATE voxProject SET Project = replace(replace(Project,
'    }
  },
  "Chapters": {
',
'    },
    "Earth": {
      "Caption": "Earth from space",
      "Project": {
        "VarovEDE": {
          "voxBasePath": "data"
        },
        "VarovEDE Layer1": {
          "Name": "earth",
          "Path": "earth/earth.jpg",
          "Legend": "Earth from space"
        },
        "VarovEDE Layer2": {
          "Name": "countries",
          "Path": "naturalearth/countries.shp",
          "Legend": "Countries",
          "Area.ShowLegend": "True",
          "Area.Pattern": "TRANSPARENT",
          "Area.OutlineColor": "255:230:120",
          "Area.OutlineWidth": "1"
        },
        "VarovEDE Layer3": {
          "Name": "disputed_borders",
          "Path": "naturalearth/disputed_borders.shp",
          "Legend": "Disputed borders",
          "Line.ShowLegend": "True",
          "Line.Color": "230:60:60",
          "Line.Width": "1"
        }
      },
      "Views": {
        "Europe from space": {
          "Caption": "Europe from space",
          "Layers": {},
          "Settings": {
            "Editor": {},
            "Client": {"Map.StartupVisibleExtent": "2500000;1300000;7500000;5500000"},
            "Common": {"Map.CoordinateSystem": "3035;", "Map.CSWasSet": "True"}
          }
        }
      },
      "Settings": {
        "Editor": {},
        "Client": {"Map.StartupVisibleExtent": "-180;-90;180;90", "Map.ShowNorthArrow": "True", "Map.ShowScale": "True",
                   "Map.CoordinateDisplayType": "mcdtDegreeTenth"},
        "Common": {"Map.CoordinateSystem": "4326;", "Map.CSWasSet": "True"}
      }
    }
  },
  "Chapters": {
'),
'
    }
  }
}',
'
    },
    "Earth from space": {
      "Caption": "Earth from space",
      "Chapters": {
        "Europe from space": {
          "Caption": "Europe from space",
          "Chapters": {},
          "Settings": {"Editor": {}, "Client": {}, "Common": {"MapOrViewLink": "Europe from space"}}
        }
      },
      "Settings": {"Editor": {}, "Client": {}, "Common": {"MapOrViewLink": "Earth"}}
    }
  }
}')
WHERE ExtID = 'World';
