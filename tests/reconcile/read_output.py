#!/usr/bin/env python3
"""Reads one output file of a survey day with Python's own readers and prints what it
holds as JSON, for the reconciliation test to compare with the database.

  read_output.py csv FILE       the observations CSV export: its USER rows
  read_output.py esas FILE      an ESAS submission file: its EP and EO records
  read_output.py sqlite FILE    a database file: its USER rows
"""
import csv
import datetime
import json
import sqlite3
import sys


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
    }


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as file:
        return [sighting(row) for row in csv.DictReader(file) if row["type"] == "USER"]


def read_esas(path):
    records = {"EP": [], "EO": []}
    with open(path, newline="", encoding="utf-8") as file:
        reader = csv.reader(file, delimiter="\t")
        headers = {}
        for fields in reader:
            if not fields:
                continue
            kind = fields[0]
            if kind not in headers and not kind.startswith("E") or kind == "RecordType":
                continue
            records.setdefault(kind, []).append(fields)
    return records


def read_sqlite(path):
    connection = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    connection.row_factory = sqlite3.Row
    rows = connection.execute("SELECT * FROM observations WHERE type = 'USER'").fetchall()
    return [sighting(row) for row in rows]


def main():
    kind, path = sys.argv[1], sys.argv[2]
    readers = {"csv": read_csv, "esas": read_esas, "sqlite": read_sqlite}
    json.dump(readers[kind](path), sys.stdout)


if __name__ == "__main__":
    main()
