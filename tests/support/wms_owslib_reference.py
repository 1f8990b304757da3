#!/usr/bin/python3
"""What OWSLib reads from a WMS capabilities document, as JSON on standard output.

Usage: wms_owslib_reference.py <capabilities.xml>

The tests compare the program's capabilities reader with this answer: the version, the GetMap and
GetFeatureInfo formats and Get addresses, and per named layer (in document order) its title, its
ancestors' titles, its own queryable attribute, its geographic box and bounding boxes (as stated,
each with the axis order OWSLib gives its code) and its codes with those of its ancestors (an
index into codeSets).
A document OWSLib refuses gives {"error": ...}.
"""

import json
import sys

from owslib.crs import Crs
from owslib.etree import etree
from owslib.wms import WebMapService


def operation(service, name):
    try:
        found = service.getOperationByName(name)
    except KeyError:
        return {"formats": [], "get": None}
    gets = [method["url"] for method in found.methods if method["type"].lower() == "get"]
    return {"formats": [f for f in found.formatOptions if f is not None], "get": gets[0] if gets else None}


def ancestors(layer):
    titles = []
    parent = layer.parent
    while parent is not None:
        titles.insert(0, parent.title or "")
        parent = parent.parent
    return titles


def stated_boxes(layer, version):
    """The boxes as the document writes them: OWSLib turns 1.3.0 boxes of latitude-first codes."""
    if version.startswith("1.3"):
        boxes = []
        for minx, miny, maxx, maxy, code in layer.crs_list:
            north_first = bool(code) and Crs(code).axisorder == "yx"
            if north_first:
                minx, miny, maxx, maxy = miny, minx, maxy, maxx
            boxes.append({"box": [minx, miny, maxx, maxy], "code": code or "", "northFirst": north_first})
        return boxes
    if layer.boundingBox is None:
        return []
    minx, miny, maxx, maxy, code = layer.boundingBox
    return [{"box": [minx, miny, maxx, maxy], "code": code or "", "northFirst": False}]


def main():
    with open(sys.argv[1], "rb") as document:
        xml = document.read()
    try:
        version = etree.fromstring(xml).attrib.get("version", "")
        service = WebMapService("http://localhost/wms", version="1.3.0" if version.startswith("1.3") else "1.1.1",
                                xml=xml)
    except Exception as error:  # OWSLib's own refusal is the answer
        print(json.dumps({"error": str(error)}))
        return
    layers = []
    # Every layer below a root listing thousands of codes inherits them: each distinct set is
    # written once, and a layer names its set by index.
    code_sets = []
    for name, layer in service.contents.items():
        codes = sorted(layer.crsOptions)
        if codes not in code_sets:
            code_sets.append(codes)
        layers.append({
            "name": name,
            "title": layer.title or "",
            "ancestors": ancestors(layer),
            "queryable": bool(layer.queryable),
            "wgs84": list(layer.boundingBoxWGS84[:4]) if layer.boundingBoxWGS84 else None,
            "boxes": stated_boxes(layer, version),
            # The first stated box, or the nearest ancestor's (1.1.1 inherits it).
            "inheritedBox": version.startswith("1.1"),
            "codes": code_sets.index(codes),
        })
    print(json.dumps({
        "version": service._capabilities.attrib.get("version", ""),
        "getMap": operation(service, "GetMap"),
        "getFeatureInfo": operation(service, "GetFeatureInfo"),
        "layers": layers,
        "codeSets": code_sets,
    }))


if __name__ == "__main__":
    main()
