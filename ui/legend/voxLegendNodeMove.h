#pragma once

class QTreeWidgetItem;
class TvoxGISControlLegend;
class TvoxLegendNode;

// Takes ANode out of its place and puts it among ATarget's siblings, in front of ATarget or, with
// AAfter, right behind it; its hidden and expanded states (and those of the rows under it) go
// with it. Nothing when ANode is ATarget.
void LegendMoveNodeNextTo(TvoxGISControlLegend &ALegend, TvoxLegendNode *ANode, QTreeWidgetItem *ATarget, bool AAfter);
