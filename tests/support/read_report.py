#!/usr/bin/env python3
"""Reads a results window's report back as other programs do.

read_report.py REPORT.csv REPORT.json: reads the CSV with Python's csv module
and again by a spreadsheet's rules (RFC 4180: fields in double quotes may hold
commas, quotes doubled and line breaks; records end with CR LF), and the JSON
with json. Exits 1 saying why when the readings disagree or a file breaks its
form; else prints the rows, one per line, as
"name in hex<TAB>algorithm<TAB>digest<TAB>result<TAB>reason[<TAB>from in hex]",
then "summary<TAB>" and the summary's text."""
import csv
import json
import sys

HEADER = ["name", "algorithm", "digest", "result", "reason"]


def die(why):
    print("read_report.py: " + why, file=sys.stderr)
    sys.exit(1)


def spreadsheet_records(data):
    """RFC 4180 by hand: the rules a spreadsheet reads a CSV file with."""
    records, record, field, i, quoted = [], [], bytearray(), 0, False
    while i < len(data):
        c = data[i : i + 1]
        if quoted:
            if c == b'"':
                if data[i + 1 : i + 2] == b'"':
                    field += b'"'
                    i += 1
                else:
                    quoted = False
            else:
                field += c
        elif c == b'"':
            if field:
                die("a quote inside an unquoted field at byte %d" % i)
            quoted = True
        elif c == b",":
            record.append(bytes(field))
            field = bytearray()
        elif c == b"\r":
            if data[i + 1 : i + 2] != b"\n":
                die("a carriage return without its line feed at byte %d" % i)
            record.append(bytes(field))
            records.append(record)
            record, field = [], bytearray()
            i += 1
        elif c == b"\n":
            die("a record ends in a bare line feed at byte %d" % i)
        else:
            field += c
        i += 1
    if quoted or field or record:
        die("the last record does not end in CR LF")
    return records


def read_csv(path):
    with open(path, "rb") as f:
        data = f.read()
    by_hand = spreadsheet_records(data)
    with open(path, newline="", encoding="utf-8", errors="surrogateescape") as f:
        by_module = [[field.encode("utf-8", "surrogateescape") for field in row] for row in csv.reader(f, strict=True)]
    if by_hand != by_module:
        die("csv reads %r, the spreadsheet's rules %r" % (by_module, by_hand))
    if not by_hand or by_hand[0] != [h.encode() for h in HEADER]:
        die("the header is %r" % by_hand[:1])
    rows = by_hand[1:]
    if any(len(row) != len(HEADER) for row in rows):
        die("a record without five fields: %r" % rows)
    if not rows or rows[-1][:4] != [b"", b"", b"", b"SUMMARY"]:
        die("the last record is no summary: %r" % rows[-1:])
    return rows[:-1], rows[-1][4].decode("utf-8")


def name_of(row, key):
    if key + "_bytes" in row:
        return bytes(row[key + "_bytes"])
    return row.get(key, "").encode("utf-8")


def main():
    csv_rows, csv_summary = read_csv(sys.argv[1])
    with open(sys.argv[2], "rb") as f:
        document = json.load(f)
    if set(document) != {"rows", "summary"}:
        die("the JSON document's keys are %r" % sorted(document))
    json_summary = ", ".join("%d %s" % (count, word) for word, count in document["summary"].items())
    if json_summary != csv_summary:
        die("summaries differ: CSV %r, JSON %r" % (csv_summary, json_summary))
    if len(document["rows"]) != len(csv_rows):
        die("%d rows in CSV, %d in JSON" % (len(csv_rows), len(document["rows"])))
    for row, record in zip(document["rows"], csv_rows):
        name, moved = name_of(row, "name"), name_of(row, "from")
        fields = [name, row["algorithm"].encode(), row["digest"].encode(), row["result"].encode()]
        reason = b"from " + moved if moved else row["reason"].encode("utf-8")
        if fields + [reason] != record:
            die("CSV %r against JSON %r" % (record, row))
        line = [name.hex(), row["algorithm"], row["digest"], row["result"], row["reason"]]
        if moved:
            line.append(moved.hex())
        print("\t".join(line))
    print("summary\t" + json_summary)


main()
