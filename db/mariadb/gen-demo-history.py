#!/usr/bin/env python3
"""Demo history of the centre database: events, operator actions, daily event
counts, group operation and merge logs and detector data (every 5 minutes,
latest rows equal to the newest log rows), and for the first K intersections
their cycle records, operation requests, TRC records and approach traffic
(every 5 minutes, latest rows equal to the newest log rows) for N days ending on a day.

    gen-demo-history.py [--day YYYY-MM-DD] [--days N] [--events N] [--signal-lcs K] [--signal-set A,B,..]
                        [--until "YYYY-MM-DD HH:MM:SS"] | mariadb scsdb

With --until the history ends at that time of its day (the last day): no row is
stamped at or after it, so the newest rows are "now" for a console started then.
The rows depend only on the arguments (fixed seed). The days generated are
emptied first, so running it again gives the same rows. Intersections 1 to 41 and
groups 1 to 4 are those of the demo city.

Detector data: every 5 minutes for every channel of the detector intersections
(DET_LCS), and the latest row of each channel (SCS_T_TFDT) equal to its newest log
row. One channel has a cut loop for the last hour (DET_CUT), one registered
channel has no data at all (DET_SILENT), and on the newest row one channel each
raises one of the error flags 3 to 7 (DET_FLAGGED).

Statistics: the intersection traffic (SCS_S_INTTRAFFIC*) and detector data
(SCS_S_TFDTTRAFFIC*) of the days generated per 15 minutes, hour, day and month,
each row stamped at the start of its period; the volume of a period is the sum of
the volumes of its shorter periods (of the 5-minute rows for 15 minutes), every
other measure their average. The month rows are made again from all day rows of
the months touched.

Cycle records: one intersection is silent for an hour of the last day
(SILENT_LC from SILENT_HOUR:00 to SILENT_HOUR:59:59): it sends no cycle record then,
as a controller whose line is down.

Without --signal-lcs or --signal-set, intersections 1 to 8 and the spill-back
intersections get signal rows. Cycle records: about half of the actuated ones
(mode 4) run one phase in one ring only; at the spill-back intersections (SPILLBACK_LCS, the demo city's active one
and its inactive one) the first barrier's ring-A splits exceed ring B's by exactly
5, by 6, or by 40 with a zero split, in every tenth cycle each. The police districts
that the demo city's intersections carry are registered (POLICE_DISTRICTS).
"""
import argparse
import datetime
import random
import sys

LCS = list(range(1, 42))
GROUPS = [1, 2, 3, 4]
USERS = ["admin", "operator", "manager"]
# Spill-back intersections of the demo city: 16 active, 20 with inactive rows only.
SPILLBACK_LCS = [16, 20]
# Police districts of the demo city's intersections (POLICE_CODE 1 and 2).
POLICE_DISTRICTS = [(1, "강남경찰서"), (2, "서초경찰서")]

# Detector data (see the module text): intersections with channels 1 to 18 in the
# demo city (13 a 2010, 30 a 2004 controller).
DET_LCS = [13, 30]
DET_CHANNELS = range(1, 19)
DET_CUT = (13, 1)
DET_SILENT = (13, 12)
DET_FLAGGED = {(30, k): k for k in range(3, 8)}
# Cycle records: the intersection silent for an hour of the last day (see the module text).
SILENT_LC = 3
SILENT_HOUR = 14
DET_COLS = ("INT_LCNO, TFDT_NO, TFDT_CREDATE, TFDT_REDVOL, TFDT_QUEUE, TFDT_SMT, TFDT_SFR, TFDT_OCC, TFDT_NOCC, "
            "TFDT_WGHVOL, TFDT_WGHSPD, TFDT_WGHDS, TFDT_DOCSTATUS, TFDT_OCCSTATUS, TFDT_STATUS1, TFDT_STATUS2, "
            "TFDT_STATUS3, TFDT_STATUS4, TFDT_STATUS5, TFDT_STATUS6, TFDT_STATUS7")

# Intersection events: (code, values). Code 33's values 1 (power), 13 (flashing)
# and 22 (communication) are the ones the event history colours.
LC_EVENTS = [
    (32, [0, 1, 2, 4, 5, 18]),
    (33, [1, 13, 22, 2, 11, 16]),
    (42, [1]),
    (15, [1, 2]),
    (19, [1]),
]
GROUP_EVENTS = [(64, [0, 1, 2]), (65, [1]), (67, [1]), (68, [0, 1]), (69, [1])]
DESCS = ["", "door 'A' open", "restored", "cable \"B\" check", "manual", None]
# Operator actions: code -> (kind, values). Kind 0 all, 1 intersection, 2 group, 3 system.
OPERATOR = {
    13: (3, [1, 2]),
    14: (1, [160, 164, 168, 176, 180, 188, 192]),
    41: (1, [1, 2, 3]),
    64: (2, [0, 1]),
    67: (2, [1]),
    68: (2, [0, 1]),
    160: (0, [0, 1]),
}


def q(v):
    if v is None:
        return "NULL"
    if isinstance(v, (int, float)):
        return repr(v)
    return "'" + str(v).replace("\\", "\\\\").replace("'", "''") + "'"


def emit_rows(out, head, rows, per=500):
    for i in range(0, len(rows), per):
        out.write(head + "\n  " + ",\n  ".join("(" + ", ".join(q(v) for v in r) + ")" for r in rows[i:i + per]) + ";\n")


def at(day, rnd):
    t = datetime.datetime.combine(day, datetime.time()) + datetime.timedelta(seconds=rnd.randrange(86400))
    return t.strftime("%Y-%m-%d %H:%M:%S")


def ring_splits(rnd, cycle, phases):
    """Splits of one ring over `phases` phases summing to the cycle; 0 after them."""
    parts = [rnd.randrange(15, cycle // phases) for _ in range(phases)]
    parts[-1] = 0
    parts[-1] = cycle - sum(parts)
    return parts + [0] * (8 - phases)


SPLIT_COLS = ", ".join("INT_ASPLIT%d" % i for i in range(1, 9)) + ", " + ", ".join("INT_BSPLIT%d" % i for i in range(1, 9))
PED_COLS = (", ".join("INT_PASPLIT%d" % i for i in range(1, 9)) + ", " + ", ".join("INT_PBSPLIT%d" % i for i in range(1, 9))
            + ", INT_PPC_FLASH, INT_PPC_ALLRED, INT_PPC_APHASE, INT_PPC_BPHASE")


def signal_rows(out, rnd, first, days, lcs, stop):
    """Cycle records (one per intersection and ended cycle, control modes 1 to 5:
    centre, local, PPC, actuated, transition), requests every 30 minutes, TRC
    records every hour and approach traffic every 5 minutes, all before `stop`."""
    rst, req, trc, traffic = [], [], [], []
    for lc in lcs:
        phases = 4 if lc % 2 else 5
        # Approaches: the four main ones, and two diagonal ones at every third intersection.
        dirs = [1, 2, 3, 4] + ([5, 7] if lc % 3 == 0 else [])
        start = datetime.datetime.combine(first, datetime.time())
        end = start + datetime.timedelta(days=days)
        t = start + datetime.timedelta(seconds=rnd.randrange(30, 90))
        # Choices of the actuated and spill-back rows come from a generator of their
        # own, so that every other row stays as it was.
        extra = random.Random(1000 + lc)
        n = 0
        while t < min(end, stop):
            cycle = rnd.randrange(100, 161)
            mode = rnd.choice([1, 1, 1, 2, 3, 4, 5])
            a = ring_splits(rnd, cycle, phases)
            b = ring_splits(rnd, cycle, phases)
            if mode == 4 and extra.random() < 0.5:
                # One phase runs in one ring only: its split goes to the next phase.
                ring = a if extra.random() < 0.5 else b
                k = extra.randrange(phases - 1)
                ring[k + 1] += ring[k]
                ring[k] = 0
            if lc in SPILLBACK_LCS and n % 10 in (3, 6, 9):
                a[0], a[1], b[0], b[1] = {3: (30, 30, 25, 30), 6: (30, 30, 24, 30), 9: (40, 30, 0, 30)}[n % 10]
            n += 1
            ped = [max(0, x - 10) if x else 0 for x in a] + [max(0, x - 10) if x else 0 for x in b]
            ppc = [rnd.randrange(0, 4), rnd.randrange(0, 4), rnd.randrange(0, phases + 1), rnd.randrange(0, phases + 1)]
            silent = (lc == SILENT_LC and t.date() == (end - datetime.timedelta(days=1)).date()
                      and t.hour == SILENT_HOUR)
            if not silent:
                rst.append([t.strftime("%Y-%m-%d %H:%M:%S"), lc, mode, cycle, rnd.randrange(0, cycle)] + a + b + ped + ppc)
            t += datetime.timedelta(seconds=cycle)
        for k in range(days * 48):
            # (Rows after `stop` are drawn all the same and left out, so that the rows
            # before it do not depend on it.)
            at_ = start + datetime.timedelta(minutes=30 * k, seconds=rnd.randrange(0, 1800))
            cycle = rnd.randrange(100, 161)
            row = [at_.strftime("%Y-%m-%d %H:%M:%S"), lc, rnd.choice([1, 2, 3, 4, 5]), cycle, rnd.randrange(0, cycle)]
            row += ring_splits(rnd, cycle, phases) + ring_splits(rnd, cycle, phases)
            if at_ < stop:
                req.append(row)
            if k % 2 == 0:
                cycle = rnd.randrange(100, 161)
                row = ([at_.strftime("%Y-%m-%d %H:%M:%S"), lc, 1, cycle, rnd.randrange(0, cycle)]
                       + ring_splits(rnd, cycle, phases) + ring_splits(rnd, cycle, phases))
                if at_ < stop:
                    trc.append(row)
        for k in range(days * 288):
            when = start + datetime.timedelta(minutes=5 * k)
            at_ = when.strftime("%Y-%m-%d %H:%M:%S")
            for d1 in dirs:
                for d2 in (1, 2):
                    row = (at_, lc, d1, d2, rnd.randrange(0, 20000) / 100.0, rnd.randrange(5, 70),
                           rnd.randrange(2000, 60000) / 100.0, rnd.randrange(100, 900),
                           lcs[(lcs.index(lc) + d1) % len(lcs)], rnd.randrange(0, 10000) / 100.0,
                           rnd.randrange(0, 10000) / 100.0, rnd.randrange(0, 100), rnd.randrange(0, 400),
                           rnd.randrange(0, 12000) / 100.0)
                    if when < stop:
                        traffic.append(row)
    emit_rows(out, "INSERT INTO SCS_L_INTOPERATERST (INT_CREDATE, INT_LCNO, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, %s, %s) VALUES"
              % (SPLIT_COLS, PED_COLS), rst)
    for table, rows in (("SCS_L_INTOPERATEREQ", req), ("SCS_L_INTOPERATETRC", trc)):
        emit_rows(out, "INSERT INTO %s (INT_CREDATE, INT_LCNO, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, %s) VALUES"
                  % (table, SPLIT_COLS), rows)
    tcols = ("INT_CREDATE, INT_LCNO, INT_DIR1, INT_DIR2, INT_QL, INT_AVGSPD, INT_MOVELENGTH, INT_LINKLENGTH, INT_FROMINT, "
             "INT_SUMOCC, INT_SUMNOCC, INT_SUMSMT, INT_SUMVOL, INT_DS")
    emit_rows(out, "INSERT INTO SCS_L_INTTRAFFIC (%s) VALUES" % tcols, traffic)
    # Latest traffic: the newest log row of every approach and movement.
    out.write("DELETE FROM SCS_T_INTTRAFFIC;\n"
              "INSERT INTO SCS_T_INTTRAFFIC (%s)\n  SELECT %s FROM SCS_L_INTTRAFFIC L\n"
              "  WHERE L.INT_CREDATE = (SELECT MAX(M.INT_CREDATE) FROM SCS_L_INTTRAFFIC M WHERE M.INT_LCNO = L.INT_LCNO\n"
              "    AND M.INT_DIR1 = L.INT_DIR1 AND M.INT_DIR2 = L.INT_DIR2);\n" % (tcols, tcols))


def detector_rows(first, days, stop):
    """Rows of SCS_L_TFDT, every 5 minutes from the first day's midnight until `stop`."""
    rnd = random.Random(41)
    rows = []
    start = datetime.datetime.combine(first, datetime.time())
    # The 5-minute steps before stop (the newest row is the last of them).
    steps = min(days * 288, -(-int((stop - start).total_seconds()) // 300))
    for i in range(steps):
        t = start + datetime.timedelta(minutes=5 * i)
        stamp = t.strftime("%Y-%m-%d %H:%M:%S")
        newest = i == steps - 1
        for lc in DET_LCS:
            for ch in DET_CHANNELS:
                if (lc, ch) == DET_SILENT:
                    continue
                cut = 1 if (lc, ch) == DET_CUT and i >= steps - 12 else 0
                flags = [0] * 5
                if newest and (lc, ch) in DET_FLAGGED:
                    flags[DET_FLAGGED[(lc, ch)] - 3] = 1
                elif not newest and rnd.random() < 0.02:
                    flags[rnd.randrange(5)] = 1
                rows.append((lc, ch, stamp, rnd.randrange(0, 10), rnd.randrange(0, 200), rnd.randrange(0, 50),
                             rnd.randrange(100, 200), rnd.randrange(0, 300), rnd.randrange(0, 300),
                             rnd.randrange(0, 30), rnd.randrange(0, 80), rnd.randrange(0, 100), rnd.randrange(1, 5),
                             rnd.randrange(0, 100), 1, cut, *flags))
    return rows


# Statistics tables: (log table, statistics prefix, time column, key columns,
# [(statistics column, log column, aggregate)]).
STT_SOURCES = [
    ("SCS_L_INTTRAFFIC", "SCS_S_INTTRAFFIC", "INT_CREDATE", ["INT_LCNO", "INT_DIR1", "INT_DIR2"],
     [("INT_QL", "INT_QL", "AVG"), ("INT_SPD", "INT_AVGSPD", "AVG"), ("INT_MOVELENGTH", "INT_MOVELENGTH", "AVG"),
      ("INT_OCC", "INT_SUMOCC", "AVG"), ("INT_NOCC", "INT_SUMNOCC", "AVG"), ("INT_SMT", "INT_SUMSMT", "AVG"),
      ("INT_VOL", "INT_SUMVOL", "SUM"), ("INT_DS", "INT_DS", "AVG")]),
    ("SCS_L_TFDT", "SCS_S_TFDTTRAFFIC", "TFDT_CREDATE", ["INT_LCNO", "TFDT_NO"],
     [("TFDT_SMT", "TFDT_SMT", "AVG"), ("TFDT_SFR", "TFDT_SFR", "AVG"), ("TFDT_OCC", "TFDT_OCC", "AVG"),
      ("TFDT_NOCC", "TFDT_NOCC", "AVG"), ("TFDT_VOL", "TFDT_WGHVOL", "SUM"), ("TFDT_SPD", "TFDT_WGHSPD", "AVG"),
      ("TFDT_DS", "TFDT_WGHDS", "AVG")]),
]
# Each period from the next shorter one: (suffix, source suffix or None for the log,
# expression of the period's start over the time column {t}).
STT_PERIODS = [
    ("15MIN", None, "DATE_FORMAT({t}, '%Y-%m-%d %H:00:00') + INTERVAL (MINUTE({t}) DIV 15 * 15) MINUTE"),
    ("HOUR", "15MIN", "DATE_FORMAT({t}, '%Y-%m-%d %H:00:00')"),
    ("DAY", "HOUR", "DATE({t})"),
    ("MON", "DAY", "DATE_FORMAT({t}, '%Y-%m-01')"),
]


def statistics_rows(out, lo, hi, month_lo, month_hi):
    """Statements filling the statistics of [lo, hi) (months: [month_lo, month_hi))."""
    for log, prefix, tcol, keys, measures in STT_SOURCES:
        for suffix, source, start in STT_PERIODS:
            table = prefix + suffix
            a, b = (month_lo, month_hi) if suffix == "MON" else (lo, hi)
            src = log if source is None else prefix + source
            items = []
            for col, logcol, agg in measures:
                items.append("%s(%s)" % (agg, logcol if source is None else col))
            bucket = start.replace("{t}", tcol)
            out.write("DELETE FROM %s WHERE %s >= '%s' AND %s < '%s';\n" % (table, tcol, a, tcol, b))
            out.write("INSERT INTO %s (%s, %s, %s)\n  SELECT %s, %s, %s FROM %s\n"
                      "  WHERE %s >= '%s' AND %s < '%s'\n  GROUP BY %s, %s;\n"
                      % (table, ", ".join(keys), tcol, ", ".join(m[0] for m in measures),
                         ", ".join(keys), bucket, ", ".join(items), src, tcol, a, tcol, b, ", ".join(keys), bucket))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--day", default=datetime.date.today().isoformat(), help="last day (YYYY-MM-DD), default today")
    ap.add_argument("--days", type=int, default=7, help="number of days ending on --day (default 7)")
    ap.add_argument("--events", type=int, default=400, help="intersection events per day (default 400)")
    # A cycle record every two minutes and eight traffic rows every five minutes make
    # about 0.4 MB of statements per intersection and day: the demo takes eight.
    ap.add_argument("--signal-lcs", type=int, default=None,
                    help="intersections 1..K get cycle, request, TRC and traffic rows (default: 1..8 and the"
                         " spill-back intersections)")
    ap.add_argument("--signal-set", default="",
                    help="these intersections (comma-separated) get them instead of 1..K")
    ap.add_argument("--until", default="",
                    help="the history ends at this time (YYYY-MM-DD HH:MM:SS); its day is the last day")
    a = ap.parse_args()
    last = datetime.date.fromisoformat(a.day)
    if a.until:
        until = datetime.datetime.fromisoformat(a.until)
        last = until.date()
    first = last - datetime.timedelta(days=a.days - 1)
    rnd = random.Random(40)
    out = sys.stdout
    lo = first.isoformat() + " 00:00:00"
    hi = (last + datetime.timedelta(days=1)).isoformat() + " 00:00:00"
    stop = until if a.until else datetime.datetime.combine(last + datetime.timedelta(days=1), datetime.time())
    stamp_stop = stop.strftime("%Y-%m-%d %H:%M:%S")
    out.write("-- Demo history %s to %s (gen-demo-history.py)\nSET NAMES utf8mb4;\nSTART TRANSACTION;\n" % (first, last))
    for table, col in (("SCS_L_EVENT", "EVENT_CREDATE"), ("SCS_S_EVENTDAY", "EVENT_CREDATE"),
                       ("SCS_L_USERCONTROL", "CTL_CREDATE"), ("SCS_L_SAOPERATE", "SA_CREDATE"),
                       ("SCS_L_SAMERGE", "SA_CREDATE"), ("SCS_L_INTOPERATERST", "INT_CREDATE"),
                       ("SCS_L_INTOPERATEREQ", "INT_CREDATE"), ("SCS_L_INTOPERATETRC", "INT_CREDATE"),
                       ("SCS_L_INTTRAFFIC", "INT_CREDATE"), ("SCS_L_TFDT", "TFDT_CREDATE")):
        out.write("DELETE FROM %s WHERE %s >= '%s' AND %s < '%s';\n" % (table, col, lo, col, hi))
    events, users, operate, merge = [], [], [], []
    for d in range(a.days):
        day = first + datetime.timedelta(days=d)
        for _ in range(a.events):
            code, values = rnd.choice(LC_EVENTS)
            events.append((at(day, rnd), 2, 2, rnd.choice(LCS), code, rnd.choice(values), rnd.choice(DESCS)))
        for _ in range(max(1, a.events // 10)):
            events.append((at(day, rnd), 2, 2, rnd.choice(LCS), 96, rnd.choice([0, 1, 2]), rnd.choice(DESCS)))
        for _ in range(max(1, a.events // 10)):
            code, values = rnd.choice(GROUP_EVENTS)
            events.append((at(day, rnd), 3, 1, rnd.choice(GROUPS), code, rnd.choice(values), rnd.choice(DESCS)))
        for _ in range(max(7, a.events // 8)):
            code = rnd.choice(sorted(OPERATOR))
            kind, values = OPERATOR[code]
            no = rnd.choice(LCS) if kind == 1 else rnd.choice(GROUPS) if kind == 2 else 0
            users.append((at(day, rnd) + ".000000", code, kind, 1 if kind == 0 else 0, no, rnd.choice(USERS),
                          rnd.choice(values), "demo"))
        # Every operator code and value at least once a day.
        for code in sorted(OPERATOR):
            kind, values = OPERATOR[code]
            for value in values:
                no = rnd.choice(LCS) if kind == 1 else rnd.choice(GROUPS) if kind == 2 else 0
                users.append((at(day, rnd) + ".000000", code, kind, 1 if kind == 0 else 0, no, rnd.choice(USERS), value, "demo"))
        # Group commands and intersection commands on the same numbers.
        for g in GROUPS:
            users.append((at(day, rnd) + ".000000", 64, 2, 0, g, "admin", 1, "demo group"))
            users.append((at(day, rnd) + ".000000", 41, 1, 0, g, "admin", 1, "demo intersection"))
            for _ in range(6):
                mode = rnd.choice([0, 0, 1, 2, 3])
                row = [at(day, rnd), g, mode, rnd.choice([0, 1, 1, 2])]
                row += [rnd.randrange(60, 180) if i % 6 == 0 or i in (16,) else rnd.randrange(0, 10) for i in range(20)]
                operate.append(tuple(row))
            for _ in range(2):
                merge.append((at(day, rnd), g, rnd.choice([0, 1, 1, 2]), rnd.choice(GROUPS), rnd.randrange(60, 180),
                              rnd.randrange(1, 6), rnd.randrange(1, 6)))
    # Nothing after the end of the history (the times of the last day are drawn alike).
    events = [r for r in events if r[0] < stamp_stop]
    users = [r for r in users if r[0] < stamp_stop]
    operate = [r for r in operate if r[0] < stamp_stop]
    merge = [r for r in merge if r[0] < stamp_stop]
    emit_rows(out, "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) VALUES", events)
    emit_rows(out, "INSERT INTO SCS_L_USERCONTROL (CTL_CREDATE, CTL_CODE, CTL_KIND, CTL_ALL, CTL_NO, USER_ID, CTL_VALUE, CTL_DESC) VALUES", users)
    cols = ("SA_CREDATE, SA_NO, SA_CNTLMODE, SA_CNTLSTATUS, SA_NOWCYCLE, SA_NOWTPLAN, SA_NOWOFFSETINDEX, SA_NOWSPLITINDEX, "
            "SA_TODCYCLE, SA_TODAPLANINDEX, SA_TODDPLAN, SA_TODTPLAN, SA_TODOFFSETINDEX, SA_TODSPLITINDEX, "
            "SA_TRCCYCLE, SA_TRCAPLANINDEX, SA_TRCDPLAN, SA_TRCTPLAN, SA_TRCOFFSETINDEX, SA_TRCSPLITINDEX, "
            "SA_MANCYCLE, SA_MANAPLANINDEX, SA_MANOFFSETINDEX, SA_MANSPLITINDEX")
    emit_rows(out, "INSERT INTO SCS_L_SAOPERATE (%s) VALUES" % cols, operate)
    mcols = "SA_CREDATE, SA_NO, SA_MGSTATUS, SA_MGSA, SA_CYCLE, SA_SPLITINDEX, SA_OFFSETINDEX"
    emit_rows(out, "INSERT INTO SCS_L_SAMERGE (%s) VALUES" % mcols, merge)
    # Daily counts from the events of those days.
    out.write("INSERT INTO SCS_S_EVENTDAY (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_COUNT)\n"
              "  SELECT DATE(EVENT_CREDATE), EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, COUNT(*) FROM SCS_L_EVENT\n"
              "  WHERE EVENT_CREDATE >= '%s' AND EVENT_CREDATE < '%s' AND EVENT_VALUE IS NOT NULL\n"
              "  GROUP BY DATE(EVENT_CREDATE), EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE;\n" % (lo, hi))
    # Latest state per group: each group's newest log row.
    for table, c in (("SAOPERATE", cols), ("SAMERGE", mcols)):
        out.write("DELETE FROM SCS_T_%s;\n" % table)
        out.write("INSERT INTO SCS_T_%s (%s)\n  SELECT %s FROM SCS_L_%s L\n"
                  "  WHERE L.SA_CREDATE = (SELECT MAX(M.SA_CREDATE) FROM SCS_L_%s M WHERE M.SA_NO = L.SA_NO)\n"
                  "  GROUP BY L.SA_NO;\n" % (table, c, c, table, table))
    if a.signal_set:
        signal_lcs = [int(x) for x in a.signal_set.split(",") if x.strip()]
    elif a.signal_lcs is None:
        signal_lcs = LCS[:8] + SPILLBACK_LCS
    else:
        signal_lcs = LCS[:max(0, a.signal_lcs)]
    signal_rows(out, rnd, first, a.days, signal_lcs, stop)
    emit_rows(out, "INSERT INTO SCS_L_TFDT (%s) VALUES" % DET_COLS, detector_rows(first, a.days, stop))
    # Latest detector data: each channel's newest log row.
    out.write("DELETE FROM SCS_T_TFDT;\n")
    out.write("INSERT INTO SCS_T_TFDT (%s)\n  SELECT %s FROM SCS_L_TFDT L\n"
              "  WHERE L.TFDT_CREDATE = (SELECT MAX(M.TFDT_CREDATE) FROM SCS_L_TFDT M\n"
              "                          WHERE M.INT_LCNO = L.INT_LCNO AND M.TFDT_NO = L.TFDT_NO);\n"
              % (DET_COLS, ", ".join("L." + c.strip() for c in DET_COLS.split(","))))
    month_lo = first.replace(day=1)
    month_hi = (last.replace(day=1) + datetime.timedelta(days=32)).replace(day=1)
    statistics_rows(out, lo, hi, month_lo.isoformat() + " 00:00:00", month_hi.isoformat() + " 00:00:00")
    out.write("INSERT INTO SCS_M_POLICE_CODE (POLICE_CODE, POLICE_NAME) VALUES\n%s\n"
              "  ON DUPLICATE KEY UPDATE POLICE_NAME = VALUES(POLICE_NAME);\n"
              % ",\n".join("  (%d, %s)" % (c, q(n)) for c, n in POLICE_DISTRICTS))
    out.write("COMMIT;\n")


if __name__ == "__main__":
    main()
