-- The eight draw tables of the empty database DLT.db.
-- QS is the issue number (text) and the key of every table: an issue is stored
-- once, so a repeated import line is refused instead of skewing the analyses.
-- An issue is 5 to 7 decimal digits (yyNNN, or yyyyNNN as 3D numbers its
-- draws): anything else would sort among the issues as newer than every real
-- one and stop the imports that go on from the newest issue.
-- RQ holds the draw date as ISO text (YYYY-MM-DD, with a time after it when
-- one is given, or a time alone) and must be a real calendar date: SQLite
-- reads 2025-02-30 as 2 March, so the date must come back unchanged from its
-- day number.
-- Text columns compare without regard to letter case, as the draw database
-- always has; the number columns take integers only, in the range of the
-- Access field type Byte (0 to 255) that draw numbers are stored as.
-- The constraints are named so that a refused row says which rule it broke.
-- Databases made with the earlier schema (without the issue, range and
-- calendar rules) still open and work; only new databases get these rules.
PRAGMA journal_mode = WAL;

CREATE TABLE dlt (
    QS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    RQ TEXT COLLATE NOCASE,
    H1 INTEGER, H2 INTEGER, H3 INTEGER, H4 INTEGER, H5 INTEGER,
    L1 INTEGER, L2 INTEGER,
    T TEXT COLLATE NOCASE,
    CONSTRAINT "QS is an issue of 5 to 7 digits"
        CHECK (length(QS) BETWEEN 5 AND 7 AND QS NOT GLOB '*[^0-9]*'),
    CONSTRAINT "RQ is a real calendar date"
        CHECK (RQ IS NULL OR (date(RQ) IS NOT NULL AND
                              (RQ GLOB '[0-9][0-9]:*' OR date(julianday(RQ)) = substr(RQ, 1, 10)))),
    CONSTRAINT "H1 is 0 to 255" CHECK (H1 BETWEEN 0 AND 255),
    CONSTRAINT "H2 is 0 to 255" CHECK (H2 BETWEEN 0 AND 255),
    CONSTRAINT "H3 is 0 to 255" CHECK (H3 BETWEEN 0 AND 255),
    CONSTRAINT "H4 is 0 to 255" CHECK (H4 BETWEEN 0 AND 255),
    CONSTRAINT "H5 is 0 to 255" CHECK (H5 BETWEEN 0 AND 255),
    CONSTRAINT "L1 is 0 to 255" CHECK (L1 BETWEEN 0 AND 255),
    CONSTRAINT "L2 is 0 to 255" CHECK (L2 BETWEEN 0 AND 255)
) STRICT;

CREATE TABLE ssq (
    QS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    RQ TEXT COLLATE NOCASE,
    H1 INTEGER, H2 INTEGER, H3 INTEGER, H4 INTEGER, H5 INTEGER, H6 INTEGER,
    L1 INTEGER,
    CONSTRAINT "QS is an issue of 5 to 7 digits"
        CHECK (length(QS) BETWEEN 5 AND 7 AND QS NOT GLOB '*[^0-9]*'),
    CONSTRAINT "RQ is a real calendar date"
        CHECK (RQ IS NULL OR (date(RQ) IS NOT NULL AND
                              (RQ GLOB '[0-9][0-9]:*' OR date(julianday(RQ)) = substr(RQ, 1, 10)))),
    CONSTRAINT "H1 is 0 to 255" CHECK (H1 BETWEEN 0 AND 255),
    CONSTRAINT "H2 is 0 to 255" CHECK (H2 BETWEEN 0 AND 255),
    CONSTRAINT "H3 is 0 to 255" CHECK (H3 BETWEEN 0 AND 255),
    CONSTRAINT "H4 is 0 to 255" CHECK (H4 BETWEEN 0 AND 255),
    CONSTRAINT "H5 is 0 to 255" CHECK (H5 BETWEEN 0 AND 255),
    CONSTRAINT "H6 is 0 to 255" CHECK (H6 BETWEEN 0 AND 255),
    CONSTRAINT "L1 is 0 to 255" CHECK (L1 BETWEEN 0 AND 255)
) STRICT;

CREATE TABLE "3d" (
    QS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    RQ TEXT COLLATE NOCASE,
    H1 INTEGER, H2 INTEGER, H3 INTEGER,
    S1 INTEGER, S2 INTEGER, S3 INTEGER,
    CONSTRAINT "QS is an issue of 5 to 7 digits"
        CHECK (length(QS) BETWEEN 5 AND 7 AND QS NOT GLOB '*[^0-9]*'),
    CONSTRAINT "RQ is a real calendar date"
        CHECK (RQ IS NULL OR (date(RQ) IS NOT NULL AND
                              (RQ GLOB '[0-9][0-9]:*' OR date(julianday(RQ)) = substr(RQ, 1, 10)))),
    CONSTRAINT "H1 is 0 to 255" CHECK (H1 BETWEEN 0 AND 255),
    CONSTRAINT "H2 is 0 to 255" CHECK (H2 BETWEEN 0 AND 255),
    CONSTRAINT "H3 is 0 to 255" CHECK (H3 BETWEEN 0 AND 255),
    CONSTRAINT "S1 is 0 to 255" CHECK (S1 BETWEEN 0 AND 255),
    CONSTRAINT "S2 is 0 to 255" CHECK (S2 BETWEEN 0 AND 255),
    CONSTRAINT "S3 is 0 to 255" CHECK (S3 BETWEEN 0 AND 255)
) STRICT;

CREATE TABLE p3 (
    QS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    RQ TEXT COLLATE NOCASE,
    H1 INTEGER, H2 INTEGER, H3 INTEGER,
    CONSTRAINT "QS is an issue of 5 to 7 digits"
        CHECK (length(QS) BETWEEN 5 AND 7 AND QS NOT GLOB '*[^0-9]*'),
    CONSTRAINT "RQ is a real calendar date"
        CHECK (RQ IS NULL OR (date(RQ) IS NOT NULL AND
                              (RQ GLOB '[0-9][0-9]:*' OR date(julianday(RQ)) = substr(RQ, 1, 10)))),
    CONSTRAINT "H1 is 0 to 255" CHECK (H1 BETWEEN 0 AND 255),
    CONSTRAINT "H2 is 0 to 255" CHECK (H2 BETWEEN 0 AND 255),
    CONSTRAINT "H3 is 0 to 255" CHECK (H3 BETWEEN 0 AND 255)
) STRICT;

CREATE TABLE p5 (
    QS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    RQ TEXT COLLATE NOCASE,
    H1 INTEGER, H2 INTEGER, H3 INTEGER, H4 INTEGER, H5 INTEGER,
    CONSTRAINT "QS is an issue of 5 to 7 digits"
        CHECK (length(QS) BETWEEN 5 AND 7 AND QS NOT GLOB '*[^0-9]*'),
    CONSTRAINT "RQ is a real calendar date"
        CHECK (RQ IS NULL OR (date(RQ) IS NOT NULL AND
                              (RQ GLOB '[0-9][0-9]:*' OR date(julianday(RQ)) = substr(RQ, 1, 10)))),
    CONSTRAINT "H1 is 0 to 255" CHECK (H1 BETWEEN 0 AND 255),
    CONSTRAINT "H2 is 0 to 255" CHECK (H2 BETWEEN 0 AND 255),
    CONSTRAINT "H3 is 0 to 255" CHECK (H3 BETWEEN 0 AND 255),
    CONSTRAINT "H4 is 0 to 255" CHECK (H4 BETWEEN 0 AND 255),
    CONSTRAINT "H5 is 0 to 255" CHECK (H5 BETWEEN 0 AND 255)
) STRICT;

CREATE TABLE t22x5 (
    QS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    RQ TEXT COLLATE NOCASE,
    H1 INTEGER, H2 INTEGER, H3 INTEGER, H4 INTEGER, H5 INTEGER,
    CONSTRAINT "QS is an issue of 5 to 7 digits"
        CHECK (length(QS) BETWEEN 5 AND 7 AND QS NOT GLOB '*[^0-9]*'),
    CONSTRAINT "RQ is a real calendar date"
        CHECK (RQ IS NULL OR (date(RQ) IS NOT NULL AND
                              (RQ GLOB '[0-9][0-9]:*' OR date(julianday(RQ)) = substr(RQ, 1, 10)))),
    CONSTRAINT "H1 is 0 to 255" CHECK (H1 BETWEEN 0 AND 255),
    CONSTRAINT "H2 is 0 to 255" CHECK (H2 BETWEEN 0 AND 255),
    CONSTRAINT "H3 is 0 to 255" CHECK (H3 BETWEEN 0 AND 255),
    CONSTRAINT "H4 is 0 to 255" CHECK (H4 BETWEEN 0 AND 255),
    CONSTRAINT "H5 is 0 to 255" CHECK (H5 BETWEEN 0 AND 255)
) STRICT;

CREATE TABLE "7xc" (
    QS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    RQ TEXT COLLATE NOCASE,
    H1 INTEGER, H2 INTEGER, H3 INTEGER, H4 INTEGER, H5 INTEGER, H6 INTEGER, H7 INTEGER,
    CONSTRAINT "QS is an issue of 5 to 7 digits"
        CHECK (length(QS) BETWEEN 5 AND 7 AND QS NOT GLOB '*[^0-9]*'),
    CONSTRAINT "RQ is a real calendar date"
        CHECK (RQ IS NULL OR (date(RQ) IS NOT NULL AND
                              (RQ GLOB '[0-9][0-9]:*' OR date(julianday(RQ)) = substr(RQ, 1, 10)))),
    CONSTRAINT "H1 is 0 to 255" CHECK (H1 BETWEEN 0 AND 255),
    CONSTRAINT "H2 is 0 to 255" CHECK (H2 BETWEEN 0 AND 255),
    CONSTRAINT "H3 is 0 to 255" CHECK (H3 BETWEEN 0 AND 255),
    CONSTRAINT "H4 is 0 to 255" CHECK (H4 BETWEEN 0 AND 255),
    CONSTRAINT "H5 is 0 to 255" CHECK (H5 BETWEEN 0 AND 255),
    CONSTRAINT "H6 is 0 to 255" CHECK (H6 BETWEEN 0 AND 255),
    CONSTRAINT "H7 is 0 to 255" CHECK (H7 BETWEEN 0 AND 255)
) STRICT;

CREATE TABLE "7lc" (
    QS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    RQ TEXT COLLATE NOCASE,
    H1 INTEGER, H2 INTEGER, H3 INTEGER, H4 INTEGER, H5 INTEGER, H6 INTEGER, H7 INTEGER,
    L1 INTEGER,
    CONSTRAINT "QS is an issue of 5 to 7 digits"
        CHECK (length(QS) BETWEEN 5 AND 7 AND QS NOT GLOB '*[^0-9]*'),
    CONSTRAINT "RQ is a real calendar date"
        CHECK (RQ IS NULL OR (date(RQ) IS NOT NULL AND
                              (RQ GLOB '[0-9][0-9]:*' OR date(julianday(RQ)) = substr(RQ, 1, 10)))),
    CONSTRAINT "H1 is 0 to 255" CHECK (H1 BETWEEN 0 AND 255),
    CONSTRAINT "H2 is 0 to 255" CHECK (H2 BETWEEN 0 AND 255),
    CONSTRAINT "H3 is 0 to 255" CHECK (H3 BETWEEN 0 AND 255),
    CONSTRAINT "H4 is 0 to 255" CHECK (H4 BETWEEN 0 AND 255),
    CONSTRAINT "H5 is 0 to 255" CHECK (H5 BETWEEN 0 AND 255),
    CONSTRAINT "H6 is 0 to 255" CHECK (H6 BETWEEN 0 AND 255),
    CONSTRAINT "H7 is 0 to 255" CHECK (H7 BETWEEN 0 AND 255),
    CONSTRAINT "L1 is 0 to 255" CHECK (L1 BETWEEN 0 AND 255)
) STRICT;
