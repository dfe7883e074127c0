#!/usr/bin/env python3
"""Reads one output file of a survey day with Python's own readers and prints what it
holds as JSON, for the reconciliation test to compare with the database.

  read_output.py csv FILE       the observations CSV export: its USER rows
  read_output.py esas FILE      an ESAS submission file: its EP and EO records
  read_output.py sqlite FILE    a database file: its USER rows
  read_output.py distance FILE  a distance-sampling table: its header and rows, as text
  read_output.py dwca FILE      a Darwin Core Archive: its occurrences
"""
import csv
import datetime
import io
import json
import sqlite3
import sys
import zipfile


def utc_of(gps_time):
    """The UTC moment of a stored gps_time ("...+1200", "...Z"), or None."""
    text = (gps_time or "").strip()
    if not text:
        return None
    if text.endswith("Z"):
        text = text[:-1] + "+0000"
    try:
        moment = datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S%z")
    except ValueError:
        return None
    return moment.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def number(text):
    text = (text or "").strip() if isinstance(text, str) else text
    if text is None or text == "":
        return None
    return float(text)


def sighting(row):
    return {
        "record": str(row["record"] if row["record"] is not None else "").strip(),
        "date": row["date"],
        "time": row["time"],
        "utc": utc_of(row["gps_time"]),
        "latitude": number(row["latitude_wgs84"]),
        "longitude": number(row["longitude_wgs84"]),
        "count": number(row["count"]),
        "comments": row["comments"] or "",
        "transect": row["transect"] or "",
        "species": row["species"] or "",
        "onEffort": (row["on_off_transect"] or "") == "ON" and (row["bin"] or "") != "OFF-TX",
    }


# The observations CSV file's headers of the columns compared.
CSV_HEADERS = {
    "record": "Record", "date": "Date", "time": "Time", "gps_time": "GPSTime", "type": "Type",
    "latitude_wgs84": "Latitude", "longitude_wgs84": "Longitude", "count": "Count",
    "comments": "Comments", "transect": "Transect", "species": "Species",
    "on_off_transect": "On/OffTx", "bin": "Bin",
}


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as file:
        # An empty value is written as null.
        rows = [{column: None if row[header] == "null" else row[header]
                 for column, header in CSV_HEADERS.items()}
                for row in csv.DictReader(file, strict=True)]
    return [sighting(row) for row in rows if row["type"] == "USER"]


def read_esas(path):
    """The records of an ESAS file by their type (ES, EP, EO, ...), each a list of fields."""
    records = {}
    with open(path, newline="", encoding="utf-8") as file:
        for fields in csv.reader(file, delimiter="\t", quoting=csv.QUOTE_NONE):
            if fields:
                records.setdefault(fields[0], []).append(fields)
    return records


def read_sqlite(path):
    connection = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    connection.row_factory = sqlite3.Row
    rows = connection.execute("SELECT * FROM observations WHERE type = 'USER'").fetchall()
    return [sighting(row) for row in rows]


def read_distance(path):
    """The header and every row of a distance-sampling table, each row by column name."""
    with open(path, newline="", encoding="utf-8") as file:
        reader = csv.DictReader(file, strict=True)
        rows = list(reader)
        return {"header": reader.fieldnames, "rows": rows}
def read_dwca(path):
    """The occurrences of a Darwin Core Archive, as sightings: record number, UTC moment,
    position and count (no local date or time: the archive holds UTC moments)."""
    with zipfile.ZipFile(path) as archive:
        text = archive.read("occurrence.txt").decode("utf-8")
    rows = csv.DictReader(io.StringIO(text, newline=""), delimiter="\t",
                          quoting=csv.QUOTE_NONE, strict=True)
    return [{
        "record": row["recordNumber"],
        "date": "",
        "time": "",
        "utc": row["eventDate"],
        "latitude": number(row["decimalLatitude"]),
        "longitude": number(row["decimalLongitude"]),
        "count": number(row["individualCount"]),
        "comments": row["occurrenceRemarks"],
        "transect": "",
        "species": row["scientificName"],
        "onEffort": True,
        "eventID": row["eventID"],
    } for row in rows]


def main():
    kind, path = sys.argv[1], sys.argv[2]
    readers = {"csv": read_csv, "esas": read_esas, "sqlite": read_sqlite,
               "distance": read_distance, "dwca": read_dwca}
    json.dump(readers[kind](path), sys.stdout)


if __name__ == "__main__":
    main()
