-- Two draws per game for the latest-draw table; the newer one is inserted first
-- so that only "order by qs desc", not the order of insertion, picks it.
INSERT INTO dlt VALUES ('26095', '2026-08-22', 3, 12, 19, 25, 33, 4, 11, '');
INSERT INTO dlt VALUES ('26094', '2026-08-19', 5, 14, 15, 17, 33, 1, 7, '');
INSERT INTO p5 VALUES ('26224', '2026-08-22', 9, 1, 2, 4, 0);
INSERT INTO p5 VALUES ('26223', '2026-08-21', 2, 2, 3, 7, 3);
INSERT INTO p3 VALUES ('26224', '2026-08-22', 0, 1, 2);
INSERT INTO p3 VALUES ('26223', '2026-08-21', 2, 2, 3);
INSERT INTO "7xc" VALUES ('26096', '2026-08-21', 1, 4, 2, 6, 9, 5, 5);
INSERT INTO "7xc" VALUES ('26095', '2026-08-18', 6, 6, 4, 9, 0, 8, 7);
INSERT INTO t22x5 VALUES ('26221', '2026-08-20', 3, 7, 10, 14, 18);
INSERT INTO t22x5 VALUES ('26220', '2026-08-19', 4, 8, 12, 19, 21);
INSERT INTO ssq VALUES ('26096', '2026-08-20', 1, 4, 16, 22, 26, 31, 4);
INSERT INTO ssq VALUES ('26095', '2026-08-18', 4, 6, 14, 21, 22, 33, 16);
INSERT INTO "3d" VALUES ('2026223', '2026-08-21', 9, 4, 8, 0, 0, 0);
INSERT INTO "3d" VALUES ('2026222', '2026-08-20', 3, 8, 0, 0, 0, 0);
INSERT INTO "7lc" VALUES ('26096', '2026-08-21', 5, 14, 17, 24, 26, 28, 29, 16);
INSERT INTO "7lc" VALUES ('26095', '2026-08-19', 13, 15, 17, 18, 20, 22, 25, 7);
