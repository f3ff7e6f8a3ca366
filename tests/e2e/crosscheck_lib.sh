# One application run twice side by side, by qfrun and as built by Harbour, with the
# same keys typed into both: the sessions qf and hb of one tmux server, each in a copy of
# the compiled system of its own. After each step the two screens must read the same
# (and the cursor stand in the same cell), and the two databases hold the same records.
# Sourced after lib.sh and harbour_lib.sh.
#
#   xc_build NAME DIR [COMMAND...]  # NAME compiled in DIR (COMMAND DIR writes the definition
#                                   # first) with its companions in the dialect XC_VER; the copies
#                                   # DIR/qf and DIR/hb, and the Harbour program
#   xc_build_compiled NAME DIR      # the same for NAME compiled in DIR already
#   xc_start [COMMAND]              # both applications started (COMMAND run first in qf)
#   xc_keys KEY...; xc_text TEXT    # tmux key names / literal text, typed into both
#   xc_step WHAT [PATTERN]          # the screen changed; both show PATTERN and read the same
#   xc_step_same WHAT [PATTERN]     # the same, the screen perhaps as it was
#   xc_delete_kept_then_marked BAR  # on the update screen: D and N (BAR shown again), D and Y
#   xc_filter FILTER AT KEYS...     # on the update screen: S and FILTER, then KEYS under it
#                                   # (the record position AT shown after each)
#   xc_filter_off PROMPT AT         # S (the prompt shows PROMPT), the filter taken away
#   xc_pack MENU                    # P and Y on the main menu MENU: the marked records go
#   xc_count_and_save NAME          # in VAVERE's form: the count, then the sort name NAME saved
#   xc_outputs SORT CRITERION MENU  # from the main menu MENU: Mail merge, Report and Labels
#                                   # with the sort name SORT (its criterion CRITERION), the
#                                   # report to REPORT.TXT and the labels to LABELS.TXT
#   xc_finish                       # both ended with exit 0; the files they wrote compared
#   xc_write_definition FUNCTION DIR  # the definition FUNCTION() of definitions.py into DIR
#
# What Harbour does differently from dBASE III, and so is not compared, is in
# xc_known_differences; each difference has its reason there.

# The dialect: DB3 (its screens are procedures), or CLIPPER (the same procedures in
# NAME.SCP); DB3+ loads binary screen modules, which Harbour cannot.
XC_VER=${XC_VER:-DB3}
XC_NAME=""
XC_QF=""
XC_HB=""

xc_build() {
    local name=$1 dir=$2
    shift 2
    mkdir -p "$dir"
    (($# > 0)) && { "$@" "$dir" || e2e_fail "$* $dir failed"; }
    (cd "$dir" && "$BIN_DIR/qfcomp" "$name" --ver "$XC_VER" --replace --companions >qfcomp.log 2>&1) ||
        { cat "$dir/qfcomp.log" >&2; e2e_fail "qfcomp $name --ver $XC_VER --replace --companions failed"; }
    rm -f "$dir/qfcomp.log"
    xc_build_compiled "$name" "$dir"
}

xc_build_compiled() {
    local name=$1 dir=$2 hb_name=${1,,}
    XC_NAME=$name XC_QF=$dir/qf XC_HB=$dir/hb
    mkdir -p "$XC_QF" "$XC_HB"
    cp "$dir"/*.* "$XC_QF/"
    cp "$dir"/*.* "$XC_HB/"
    HB_TEST_HEADER=$HB_FIXTURES/commit_when_idle.ch hb_compile "$dir/$name.PRG" "$HB_WORK/$hb_name.c" -n2
    HB_TEST_HEADER=$HB_FIXTURES/commit_when_idle.ch hb_compile "$dir/$name.PRC" "$HB_WORK/${hb_name}_prc.c" -n
    HB_TEST_HEADER=$HB_FIXTURES/commit_when_idle.ch hb_compile "$dir/VAVERE.PRG" "$HB_WORK/vavere.c" -n2
    hb_compile "$HB_FIXTURES/commit_when_idle.prg" "$HB_WORK/commit_when_idle.c" -n
    local screens=()
    if [[ $XC_VER == CLIPPER ]]; then
        HB_TEST_HEADER=$HB_FIXTURES/commit_when_idle.ch hb_compile "$dir/$name.SCP" "$HB_WORK/${hb_name}_scp.c" -n
        screens=("${hb_name}_scp.c")
    fi
    hb_link "$HB_WORK/$hb_name" trm "$hb_name.c" "${hb_name}_prc.c" "${screens[@]}" vavere.c commit_when_idle.c
}

xc_write_definition() {
    "$HB_PYTHON" -B - "$1" "$2" "$HB_FIXTURES" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
import definitions

getattr(definitions, sys.argv[1])().write(sys.argv[2])
PY
}

xc_start() {
    local first=${1:-true} spooler=$E2E_DIR/spooler
    # The print spooler of both (qfrun pipes to lp, Harbour to lpr) appends what it is
    # given to PRINTED beside the application.
    mkdir -p "$spooler"
    printf '#!/bin/sh\ncat >>../PRINTED.$(basename "$PWD")\n' >"$spooler/lp"
    cp "$spooler/lp" "$spooler/lpr"
    chmod +x "$spooler/lp" "$spooler/lpr"
    e2e_start tmux-256color "PATH=$spooler:$PATH"
    e2e_type "cd $XC_QF && $first && $BIN_DIR/qfrun $XC_NAME; echo \"exit \$?\""
    e2e_add_session hb "$XC_HB" "PATH=$spooler:$PATH"
    E2E_TARGET=hb e2e_type "$HB_WORK/${XC_NAME,,}; echo \"exit \$?\""
}

xc_keys() {
    local session
    for session in qf hb; do
        e2e_tmux send-keys -t "$session" "$@"
    done
}

xc_text() {
    local session
    for session in qf hb; do
        e2e_tmux send-keys -t "$session" -l -- "$1"
    done
}

# The qf screen with what Harbour shows differently put as Harbour shows it: nothing
# today (a memo's GET and an @ SAY of a memo field show "memo" or "MEMO" in both,
# through the shipped qform.ch).
xc_known_differences() {
    sed -E 's/ +$//'
}

# The screen of a session; a time of day (the main menu shows the clock) read as hh:mm:ss,
# since the two draw it in different seconds.
xc_screen() { e2e_tmux capture-pane -p -t "$1" | sed -E 's/[0-2][0-9]:[0-5][0-9]:[0-5][0-9]/hh:mm:ss/g'; }
xc_cursor() { e2e_tmux display -p -t "$1" '#{cursor_x},#{cursor_y}'; }

XC_SCREEN_QF=""
XC_SCREEN_HB=""
xc_screens_agree() {
    local pattern=$1
    XC_SCREEN_QF="$(xc_screen qf | xc_known_differences)
cursor $(xc_cursor qf)"
    XC_SCREEN_HB="$(xc_screen hb)
cursor $(xc_cursor hb)"
    [[ $XC_SCREEN_QF == "$XC_SCREEN_HB" ]] || return 1
    [[ -z $pattern ]] || grep -Eq -- "$pattern" <<<"$XC_SCREEN_HB"
}

# The records of both databases, memos included, deleted ones marked; the same or 1.
xc_records_agree() {
    "$HB_PYTHON" - "$XC_QF/$XC_NAME.DBF" "$XC_HB/$XC_NAME.DBF" <<'EOF'
import sys
import dbfread

def records(path):
    table = dbfread.DBF(path, load=True)
    return [("*" if deleted else " ", list(record.items()))
            for deleted, part in ((False, table.records), (True, table.deleted)) for record in part]

qf, hb = (records(path) for path in sys.argv[1:3])
if qf != hb:
    sys.exit(f"qfrun:   {qf}\nHarbour: {hb}")
EOF
}

# A step is over when the screen has changed since the step before (xc_step_same: it may
# stay as it was), shows PATTERN, and reads the same on both sides; then the tables must
# agree too.
XC_STEPS=0
XC_LAST_SCREEN=""
xc_step() { xc_wait_step changed "$@"; }
xc_step_same() { xc_wait_step any "$@"; }

xc_wait_step() {
    local change=$1 what=$2 pattern=${3:-} seconds=${XC_SECONDS:-10}
    local deadline=$(($(e2e_now_ms) + seconds * 1000))
    XC_STEPS=$((XC_STEPS + 1))
    until xc_screens_agree "$pattern" && [[ $change == any || $XC_SCREEN_HB != "$XC_LAST_SCREEN" ]]; do
        if (($(e2e_now_ms) >= deadline)); then
            if [[ $XC_SCREEN_QF == "$XC_SCREEN_HB" && $XC_SCREEN_HB == "$XC_LAST_SCREEN" ]]; then
                echo "--- step $XC_STEPS, $what: the screen did not change" >&2
            else
                echo "--- step $XC_STEPS, $what: the screens differ (< qfrun, > Harbour)" >&2
                diff <(echo "$XC_SCREEN_QF") <(echo "$XC_SCREEN_HB") >&2
            fi
            [[ -n $pattern ]] && ! grep -Eq -- "$pattern" <<<"$XC_SCREEN_HB" &&
                echo "--- Harbour does not show /$pattern/:" >&2 && echo "$XC_SCREEN_HB" >&2
            [[ -n ${XC_EXPLORE:-} ]] && { XC_LAST_SCREEN=$XC_SCREEN_HB; return 0; }
            e2e_fail "step $XC_STEPS ($what): qfrun and Harbour show different screens, or the screen did not change"
        fi
        sleep 0.05
    done
    XC_LAST_SCREEN=$XC_SCREEN_HB
    # Harbour writes its tables through when it waits for a key (commit_when_idle.prg).
    until xc_records_agree >"$E2E_DIR/records.diff" 2>&1; do
        if (($(e2e_now_ms) >= deadline)); then
            cat "$E2E_DIR/records.diff" >&2
            [[ -n ${XC_EXPLORE:-} ]] && return 0
            e2e_fail "step $XC_STEPS ($what): the databases differ"
        fi
        sleep 0.1
    done
    [[ -n ${XC_EXPLORE:-} ]] && echo "step $XC_STEPS: $what" >&2
    return 0
}

xc_delete_kept_then_marked() {
    xc_keys D
    xc_step "the delete question" 'Delete this record\?'
    xc_keys N
    xc_step "the record kept" "$1"
    xc_keys D
    xc_step "the delete question" 'Delete this record\?'
    xc_keys Y
    xc_step "the record marked" ' DEL '
}

xc_filter() {
    local filter=$1 at=$2 key
    shift 2
    xc_keys S
    xc_step "the filter prompt" 'FILTER:'
    xc_text "$filter"
    xc_keys Enter
    xc_step "the filter set" "$at"
    for key in "$@"; do
        xc_keys "$key"
        xc_step_same "$key under the filter" "$at"
    done
}

xc_filter_off() {
    xc_keys S
    xc_step "the filter prompt" "$1"
    xc_keys C-y Enter
    xc_step "the filter taken away" "$2"
}

# Option S: a sort name NAME on one FIELD in ORDER (A, D or C), saved; back on MENU.
xc_sort_name() {
    local name=$1 field=$2 order=$3 menu=$4
    xc_keys S
    xc_step "the sort/select list" 'Sort/Select Definitions'
    xc_keys A
    xc_step "a new sort name"
    xc_text "$name"
    xc_keys Enter Enter Enter Enter
    xc_text "$field"
    xc_keys Enter
    xc_text "$order"
    xc_keys NPage
    xc_step "the question" 'S - Save'
    xc_keys S
    xc_step "the sort name saved" "$name"
    xc_keys Q
    xc_step "the main menu after S" "$menu"
}

xc_pack() {
    xc_keys P
    xc_step "the pack question" 'Delete all marked records'
    xc_keys Y
    xc_step "the pack done" "$1"
}

xc_count_and_save() {
    xc_keys NPage
    xc_step "the question" 'S - Save'
    xc_keys C
    xc_step "the count" 'Records the criterion selects: '
    xc_keys k
    xc_step "the question after the count" 'S - Save'
    xc_keys S
    xc_step "the sort name saved" "$1"
}

xc_outputs() {
    local sort=$1 criterion=$2 menu=$3 module
    xc_keys M
    xc_step "the mail merge output screen" 'Output Definition Screen'
    xc_keys Enter
    xc_text "$sort"
    xc_keys Enter Enter
    xc_step "the criterion of the sort name" "$criterion"
    xc_keys Enter
    xc_step "the main menu after the mail merge" "$menu"
    # Printer no, console no, disk yes, the file, the sort name; its form is shown.
    for module in "R REPORT.TXT" "L LABELS.TXT"; do
        set -- $module
        xc_keys "$1"
        xc_step "the output screen of $1" 'Output Definition Screen'
        xc_keys Enter
        xc_text NY
        xc_text "$2"
        xc_keys Enter
        xc_text "$sort"
        xc_keys Enter
        xc_step "the form of the sort name" "^ {13}$XC_NAME"
        xc_keys Enter Enter
        xc_step "the main menu after $1" "$menu"
    done
}

# Q on the main menu ends both with exit 0; then the files in the two directories agree:
# the same names (an index NAME.NDX is Harbour's NAME.NTX), tables with the same records
# and memos, the rest with the same text (the printer's too), after what Harbour does
# differently:
# - its line ends are LF, where dBASE III writes CR LF;
# - its memo file's header holds its name and the block size (dBASE III's only the next
#   free block), so .DBT files are compared through the memos of the records;
# - REPORT FORM (REPORTS... are the files it printed to) writes a line end before each
#   line, so its text starts with one, and prints a logical as T or F, dBASE III as Y or N.
# The files the test put there (KEEP...) are left out.
xc_finish() {
    local session
    xc_keys Q
    for session in qf hb; do
        E2E_TARGET=$session e2e_wait_for '^exit 0( |$)' 10
    done
    "$HB_PYTHON" - "$XC_QF" "$XC_HB" "${XC_REPORTS:-}" "${XC_KEEP:-}" <<'PY' ||
import pathlib, re, sys
import dbfread

qf, hb = (pathlib.Path(p) for p in sys.argv[1:3])
reports, kept = set(sys.argv[3].split()), set(sys.argv[4].split())
failures = []

def names(folder):
    return {p.name.upper().replace(".NTX", ".NDX"): p for p in folder.iterdir() if p.name not in kept}

def records(path):
    table = dbfread.DBF(path, load=True)
    return ([f"{f.name} {f.type}{f.length}.{f.decimal_count}" for f in table.fields],
            [list(r.items()) for r in table.records], [list(r.items()) for r in table.deleted])

def report_as_harbour_prints_it(ours, theirs):
    """Y and N where Harbour has T and F, alone between blanks, taken as the same."""
    ours = bytearray(ours)
    for at in range(min(len(ours), len(theirs))):
        pair = (chr(ours[at]), chr(theirs[at]))
        alone = (at == 0 or ours[at - 1] == 32) and (at + 1 == len(ours) or ours[at + 1] in b" \n")
        if pair in (("Y", "T"), ("N", "F")) and alone:
            ours[at] = theirs[at]
    return bytes(ours)

def text(name, ours, theirs):
    ours, theirs = ours.replace(b"\r\n", b"\n"), theirs.replace(b"\r\n", b"\n")
    if name in reports:
        theirs = theirs.removeprefix(b"\n")
        ours = report_as_harbour_prints_it(ours, theirs)
    return ours, theirs

qf_files, hb_files = names(qf), names(hb)
printed = [(qf / "../PRINTED.qf", hb / "../PRINTED.hb")]
if set(qf_files) != set(hb_files):
    failures.append(f"files only by qfrun: {sorted(set(qf_files) - set(hb_files))}, "
                    f"only by Harbour: {sorted(set(hb_files) - set(qf_files))}")
for name in sorted(set(qf_files) & set(hb_files)):
    a, b = qf_files[name], hb_files[name]
    if name.endswith((".NDX", ".DBT")):
        continue
    if name.endswith(".DBF"):
        if records(a) != records(b):
            failures.append(f"{name}:\n  qfrun   {records(a)}\n  Harbour {records(b)}")
    else:
        printed.append((a, b))
for a, b in printed:
    ours, theirs = (p.read_bytes() if p.exists() else b"" for p in (a, b))
    ours, theirs = text(a.name.upper(), ours, theirs)
    if ours != theirs:
        at = next((k for k, (x, y) in enumerate(zip(ours, theirs)) if x != y), min(len(ours), len(theirs)))
        failures.append(f"{a.name} differs from byte {at}:\n  qfrun   {ours[max(0, at - 40):at + 80]!r}\n"
                        f"  Harbour {theirs[max(0, at - 40):at + 80]!r}")
if failures:
    sys.exit("\n".join(failures))
PY
        { [[ -n ${XC_EXPLORE:-} ]] || e2e_fail "the files qfrun and Harbour wrote differ"; }
}
