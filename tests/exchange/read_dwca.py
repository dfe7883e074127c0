#!/usr/bin/env python3
"""Reads a Darwin Core Archive with Python's zipfile, csv and xml modules, checks that it
holds together, and prints what it holds as JSON.

  read_dwca.py ARCHIVE.zip

Checked: the five entries are there; each data file's header names the terms meta.xml
lists for it, in its order; identifiers are unique; every parentEventID, every
occurrence's eventID and every measurement's eventID and occurrenceID exist; every
eventDate is ISO 8601 (a moment or an interval) with a zone; coordinates and footprint
vertices are within range. A failed check is printed on stderr with exit status 1.
"""
import csv
import datetime
import io
import json
import re
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

TEXT = "{http://rs.tdwg.org/dwc/text/}"
ENTRIES = {"meta.xml", "eml.xml", "event.txt", "occurrence.txt",
           "extendedmeasurementorfact.txt"}


class Broken(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Broken(message)


def rows_of(archive, name):
    text = archive.read(name).decode("utf-8")
    reader = csv.reader(io.StringIO(text, newline=""), delimiter="\t",
                        quoting=csv.QUOTE_NONE, strict=True)
    header = next(reader)
    rows = []
    for fields in reader:
        check(len(fields) == len(header), f"{name}: a row of {len(fields)} fields: {fields}")
        rows.append(dict(zip(header, fields)))
    return header, rows


def moment(text, where):
    try:
        value = datetime.datetime.fromisoformat(text)
    except ValueError:
        raise Broken(f"{where}: eventDate {text!r} is not ISO 8601")
    check(value.tzinfo is not None, f"{where}: eventDate {text!r} has no zone")
    return value


def event_date(text, where):
    parts = text.split("/")
    check(len(parts) in (1, 2), f"{where}: eventDate {text!r}")
    moments = [moment(part, where) for part in parts]
    check(moments == sorted(moments), f"{where}: eventDate {text!r} ends before it starts")
    return moments


def coordinates(row, where):
    latitude, longitude = float(row["decimalLatitude"]), float(row["decimalLongitude"])
    check(-90 <= latitude <= 90 and -180 <= longitude <= 180,
          f"{where}: coordinates {latitude} {longitude} out of range")
    return latitude, longitude


def footprint(text, where):
    if not text:
        return 0
    match = re.fullmatch(r"(MULTI)?LINESTRING \((.*)\)", text)
    check(match is not None, f"{where}: footprintWKT {text[:40]!r}")
    lines = re.findall(r"\(([^()]*)\)", text) if match.group(1) else [match.group(2)]
    for line in lines:
        points = [point.split() for point in line.split(",")]
        check(len({(x, y) for x, y in points}) >= 2, f"{where}: a line of one place: {line}")
        for x, y in points:
            check(-180 <= float(x) <= 180 and -90 <= float(y) <= 90,
                  f"{where}: footprint vertex {x} {y} out of range")
    return len(lines)


def read(path):
    with zipfile.ZipFile(path) as archive:
        check(archive.testzip() is None, "a damaged entry")
        check(set(archive.namelist()) == ENTRIES, f"entries {sorted(archive.namelist())}")
        meta = ElementTree.fromstring(archive.read("meta.xml"))
        ElementTree.fromstring(archive.read("eml.xml"))
        files = {}
        for part in [meta.find(TEXT + "core")] + meta.findall(TEXT + "extension"):
            name = part.find(TEXT + "files").find(TEXT + "location").text
            terms = {int(f.get("index")): f.get("term").rsplit("/", 1)[1]
                     for f in part.findall(TEXT + "field")}
            header, rows = rows_of(archive, name)
            check([terms[i] for i in range(len(terms))] == header,
                  f"{name}: header {header} is not meta.xml's {terms}")
            check(part.get("ignoreHeaderLines") == "1" and part.get("fieldsTerminatedBy") == "\\t",
                  f"{name}: meta.xml does not say tab-separated with one header line")
            files[name] = rows

    events = {}
    for row in files["event.txt"]:
        check(row["eventID"] not in events, f"eventID {row['eventID']} twice")
        events[row["eventID"]] = row
    kinds = {}
    for event_id, row in events.items():
        check(row["parentEventID"] == "" or row["parentEventID"] in events,
              f"{event_id}: parentEventID {row['parentEventID']} missing")
        event_date(row["eventDate"], event_id)
        if row["decimalLatitude"]:
            coordinates(row, event_id)
        footprint(row["footprintWKT"], event_id)
        kinds[row["eventType"]] = kinds.get(row["eventType"], 0) + 1

    occurrences = {}
    for row in files["occurrence.txt"]:
        where = row["occurrenceID"]
        check(where not in occurrences, f"occurrenceID {where} twice")
        check(row["eventID"] in events, f"{where}: eventID {row['eventID']} missing")
        check(events[row["eventID"]]["eventType"] == "count interval",
              f"{where}: not in a count interval")
        start, end = event_date(events[row["eventID"]]["eventDate"], where)
        (seen,) = event_date(row["eventDate"], where)
        check(start <= seen < end, f"{where}: seen at {seen}, outside its interval")
        coordinates(row, where)
        check(row["basisOfRecord"] == "HumanObservation", f"{where}: basisOfRecord")
        check(row["scientificNameID"].startswith("urn:lsid:marinespecies.org:taxname:"),
              f"{where}: scientificNameID {row['scientificNameID']}")
        occurrences[where] = row

    measurements = files["extendedmeasurementorfact.txt"]
    for row in measurements:
        check(row["eventID"] in events, f"measurement: eventID {row['eventID']} missing")
        if row["occurrenceID"]:
            occurrence = occurrences.get(row["occurrenceID"])
            check(occurrence is not None,
                  f"measurement: occurrenceID {row['occurrenceID']} missing")
            check(occurrence["eventID"] == row["eventID"],
                  f"measurement of {row['occurrenceID']} on another event")

    def facts(kind):
        return [row for row in measurements if row["measurementType"] == kind]

    return {
        "eventTypes": kinds,
        "occurrences": list(occurrences.values()),
        "individualCount": sum(int(row["individualCount"] or 0)
                               for row in occurrences.values()),
        "intervals": [row for row in events.values() if row["eventType"] == "count interval"],
        "distanceKm": sum(float(row["measurementValue"])
                          for row in facts("distance sailed on effort")),
        "counted": sum(int(row["measurementValue"]) for row in facts("individual count")),
        "measurements": len(measurements),
    }


def main():
    try:
        json.dump(read(sys.argv[1]), sys.stdout)
    except (Broken, KeyError, ValueError, zipfile.BadZipFile) as problem:
        print(f"read_dwca.py: {sys.argv[1]}: {problem!r}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
