#pragma once

class QObject;

// Gives the commands of the "Map tools" bar their images, found among the owner's actions by
// name: the desktop theme's where it has one for the command, simple drawings of our own for the
// map's modes and the commands it has none for.
void voxSetMapToolImages(QObject *AOwner);
