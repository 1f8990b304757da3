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
