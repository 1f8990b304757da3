#pragma once

#include "gis/core/GisTypes.h"
#include "gis/viewer/GisLayerAbstract.h"

#include <QString>

#include <functional>

class TGIS_Shape;

// What layers made of member layers (project and compound layers) answer about their members.

// The union of the members' projected extents, each recomputed first; members without an extent
// do not count. The no-extent value without any.
TGIS_Extent GisMembersProjectedExtent(const TGIS_LayerAbstractList &_members);

// One line per active member with copyrights: its caption, ": " and its copyrights; lines joined
// by carriage return and line feed.
QString GisMembersCopyrights(const TGIS_LayerAbstractList &_members);

// Asks one member for its nearest shape; nil when it has none or is not of a kind that answers.
using TGIS_MemberLocator =
    std::function<TGIS_Shape *(TGIS_LayerAbstract &_member, double &_dist, int32_t &_part, TGIS_Point &_proj)>;

// The nearest shape over the active members, asked from the top member down; a member that raises
// is skipped; at equal distance the lower member's shape wins. The out arguments take the
// result's distance, part and projection, and stay as they were when nothing is found.
TGIS_Shape *GisLocateOverMembers(const TGIS_LayerAbstractList &_members, const TGIS_MemberLocator &_locate,
                                 double &_dist, int32_t &_part, TGIS_Point &_proj);
