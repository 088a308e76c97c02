#!/usr/bin/env bash
# A long run of the fight, to find what grows or stalls only with time: Cinderholt from its
# briefing, the muster walked and the brood in the square fought as the campaign's playthrough
# plays them, then the fight at the shaft's mouth played for SOAK_MINUTES (30) by a seeded random
# input script: walks and strafes, turns, bursts of fire, weapon switches and now and then a
# grenade; every minute a quick load of the last quick save (F9) and a new quick save (F5) a
# moment later, so the fight starts again from a minute back and never leaves the square. The
# game runs headless on the recording device, on a copy of
# the sample installation, its frames profiled (app/AppFrameProfile.h); its resident memory is
# read every few seconds.
# Passes (exit 0) when the game exits with 0, its script never stopped, the resident memory at
# minute 30 is within 5 % of that at minute 5, and no frame after the first minute takes over
# 10 times the median frame (the frames of a quick save or load, up to half a second of the
# script's clock after its key, are the save's and the load's own work and are not counted).
# The minutes are the game's: a run without a player follows its frames' clock, a sixtieth of a
# second a frame, so it takes as long on the wall as its frames take to work out.
# Usage: scripts/soak.sh [game program] — by default build/bench's, then build/release's, then
# build/test's. SOAK_MINUTES and SOAK_SEED change the length and the input; SOAK_KEEP names a
# folder that keeps the run's frame profile, memory readings and output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
  game=$(realpath "$1")
else
  game=""
  for build in bench release test; do
    if [ -x "$root/build/$build/tolvenar" ]; then game="$root/build/$build/tolvenar"; break; fi
  done
fi
if [ -z "$game" ] || [ ! -x "$game" ]; then echo "soak.sh: no game program (build one, or name it)"; exit 1; fi
minutes=${SOAK_MINUTES:-30}
seed=${SOAK_SEED:-1}
echo "== soak: $game, $minutes minutes, seed $seed"
work=$(mktemp -d /tmp/tolvenar_soak.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$root/data" "$work/data"
mkdir -p "$work/home" "$work/run"
printf 'adapter 4318 65 2.0 Test Adapter\ndesktop 1024 768 70 X8R8G8B8\nmode 1024 768 70 X8R8G8B8\n' > "$work/gfx.cfg"

# The input script: the way into the fight, then the random minutes. Its events file lists the
# script's times of the quick saves' and loads' keys.
python3 - "$work/input.txt" "$work/keys.txt" "$minutes" "$seed" << 'EOF'
import random, sys
out, keys, minutes, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(seed)
lines, at = [], 0
def line(text):
    lines.append(f"{at} {text}")
def wait(condition):
    global at
    line("wait " + condition); at += 100
def pause(ms):
    global at
    at += ms
def tap(code):
    line(f"keyboard {code} press"); pause(50); line(f"keyboard {code} release"); pause(50)
counts_per_degree = 1000.0 / 180.0
wait("level Level_Cinderholt"); wait("screen 3"); pause(200); tap(28); wait("playing")
wait("objective Cinderholt_Objective_Muster main")
line("keyboard 32 press"); pause(50); wait("away AIPlayer_0001 16 30 1.2"); line("keyboard 32 release")
line("keyboard 17 press"); pause(50); wait("near AIPlayer_0001 22 28 1.5"); line("keyboard 17 release")
pause(50); wait("objective Cinderholt_Objective_Muster success")
wait("objective Cinderholt_Objective_Brood main")
# The brood in the square fought as the campaign's playthrough fights it: from beside the well
# (facing along +x), west of the supply crate and up to eight paces short of the crack the brood
# climbs from, faced to the crack's foot, fire until a bug is killed, a hand grenade lobbed up the
# slope, then fire on the bellows until the objective is won. The random minutes are played in
# the shaft mouth's fight after it: the brood's objective keeps the watch alive, and a burst or a
# grenade of the random input into the squad around the well would end the mission within the
# minute (the quick load a minute on comes too late for a mission that has ended).
import math
x, z, heading = 21.52, 27.82, 90.0
def face(tx, tz):
    global heading
    to = math.degrees(math.atan2(tx - x, tz - z))
    line(f"mouse x {round(math.remainder(to - heading, 360.0) * counts_per_degree)}"); pause(100)
    heading = to
def walk_to(tx, tz):
    global x, z
    face(tx, tz)
    along = math.hypot(tx - x, tz - z)
    k = (along - 1.05) / along if along > 1.05 else 0.0
    line("keyboard 17 press"); pause(50)
    wait(f"past AIPlayer_0001 {x + (tx - x) * k:.2f} {z + (tz - z) * k:.2f} {heading:.2f}")
    line("keyboard 17 release"); pause(400)
    x, z = tx, tz
walk_to(18.5, 27.8); walk_to(16, 36); face(13.5, 43.5)
line(f"mouse y {round(-21.6 * counts_per_degree)}"); pause(300)
line("mouse 0 press"); pause(100)
wait("hits 5"); wait("kills BabyPlasma 1")
line("mouse 0 release"); pause(500)
line(f"mouse x {round(-25 * counts_per_degree)}"); line(f"mouse y {round(-30 * counts_per_degree)}"); pause(200)
line("keyboard 34 press"); pause(300); line("keyboard 34 release"); pause(50)
wait("thrown within 5000"); wait("blown within 60000")
line(f"mouse y {round(30 * counts_per_degree)}"); line(f"mouse x {round(25 * counts_per_degree)}"); pause(200)
face(12, 38); pause(200)
line("mouse 0 press"); pause(100)
wait("objective Cinderholt_Objective_Brood success within 150000")
line("mouse 0 release"); pause(500)
wait("objective Cinderholt_Objective_ShaftMouth main")
# The fight's first quick save, then the random minutes from here.
tap(63); wait("saved 1 within 10000")
start = at
# The waits hold the lines after them until they are met, so the game's clock runs ahead of the
# times written here by as long as they held: the save's wait, said with the clock it was met
# at, gives how far (no line after it waits).
print(f"fight_start_ms {start}\nfight_wait_ms {at - 100}", file=open(keys, "w"))
key_times = [at - 150]
# A quick load gives back the view of the save before, the one the script started from (nothing
# turns it between a load and the save after): the tilt kept within 20 degrees of it.
tilt = 0.0
moves = [17, 30, 31, 32]   # forward, strafe left, back, strafe right
weapons = [2, 3, 4, 5, 6]  # the number keys' slots
next_minute = start + 60000
end = start + minutes * 60000
while at < end:
    if at >= next_minute:
        # Back a minute: the last quick save loaded, then saved again once the load has played.
        line("mouse 0 release")
        for code in moves: line(f"keyboard {code} release")
        key_times.append(at); tap(67); pause(1500)
        key_times.append(at); tap(63); pause(500)
        next_minute += 60000
        tilt = 0.0
        continue
    pick = rng.random()
    if pick < 0.35:  # a walk or a strafe, held a while
        code = rng.choice(moves)
        line(f"keyboard {code} press"); pause(rng.randint(150, 900)); line(f"keyboard {code} release")
    elif pick < 0.60:  # a turn, and a little tilt kept within 20 degrees of the saved view's
        line(f"mouse x {round(rng.uniform(-60, 60) * counts_per_degree)}")
        step = max(-20 - tilt, min(20 - tilt, rng.uniform(-8, 8)))
        tilt += step
        line(f"mouse y {round(step * counts_per_degree)}")
    elif pick < 0.85:  # a burst of fire
        line("mouse 0 press"); pause(rng.randint(100, 1500)); line("mouse 0 release")
    elif pick < 0.97:  # another weapon
        tap(rng.choice(weapons))
    else:  # a grenade
        line("keyboard 34 press"); pause(rng.randint(100, 400)); line("keyboard 34 release")
    pause(rng.randint(100, 600))
line("mouse 0 release")
open(out, "w").write("\n".join(lines) + "\n")
with open(keys, "a") as f:
    f.write(f"fight_end_ms {at}\n")
    for t in key_times: f.write(f"save_or_load_ms {t}\n")
EOF

export HOME="$work/home" TOLVENAR_DATA_ROOT="$work/data" TOLVENAR_DOCUMENTS="$work/docs" \
    TOLVENAR_RUNTIME_DIR="$work/run" TOLVENAR_CACHE_DIR="$work/cache" TOLVENAR_GFX=recording \
    TOLVENAR_AUDIO=headless TOLVENAR_GFX_CONFIG="$work/gfx.cfg" TOLVENAR_INPUT_SCRIPT="$work/input.txt" \
    TOLVENAR_FRAME_PROFILE="$work/frames.txt"
(cd "$work" && exec "$game" -m hires -l Level_Cinderholt) > "$work/output.txt" 2>&1 &
pid=$!
# The resident memory twice a second, with the script's clock of the last frame profiled. One
# reader for the whole run, which starts no program per reading: a shell loop of awk, tail and
# sleep started three programs a reading, and where the game and the script share one core (a
# small machine, or a taskset) each start took the game's core for a millisecond or more, which
# the profile showed as frames ten times the median.
python3 - "$pid" "$work/frames.txt" "$work/memory.txt" << 'EOF' &
import os, sys, time
pid, frames, memory = sys.argv[1], sys.argv[2], sys.argv[3]
with open(memory, "w") as out:
    while True:
        try:
            with open(f"/proc/{pid}/status") as status:
                rss = next((line.split()[1] for line in status if line.startswith("VmRSS:")), None)
        except OSError:
            break
        clock = None
        try:
            with open(frames, "rb") as f:
                f.seek(max(0, os.fstat(f.fileno()).st_size - 512))
                # Whole lines only: the first may be cut by the seek, the last still being written.
                for line in reversed(f.read().split(b"\n")[1:-1]):
                    words = line.split()
                    if len(words) > 1 and words[1].isdigit():
                        clock = words[1].decode()
                        break
        except OSError:
            pass
        if rss and clock:
            out.write(f"{clock} {rss}\n")
            out.flush()
        time.sleep(0.5)
EOF
monitor=$!
set +e
wait "$pid"
status=$?
wait "$monitor"
set -e
echo "== the game exited with $status"
if [ -n "${SOAK_KEEP:-}" ]; then
  mkdir -p "$SOAK_KEEP"
  cp "$work/frames.txt" "$work/memory.txt" "$work/output.txt" "$work/keys.txt" "$SOAK_KEEP/" 2>/dev/null || true
fi
grep -E "Input script: stopped|Quick load:|^Level " "$work/output.txt" | sort | uniq -c | sort -rn | head -8 || true

python3 - "$work" "$status" << 'EOF'
import os, re, sys
work, status = sys.argv[1], int(sys.argv[2])
keys = {"save_or_load_ms": []}
for line in open(os.path.join(work, "keys.txt")):
    name, value = line.split()
    if name == "save_or_load_ms": keys[name].append(int(value))
    else: keys[name] = int(value)
met = re.search(r"^Input script: saved 1 at (\d+) ms", open(os.path.join(work, "output.txt"), errors="replace").read(), re.M)
if not met:
    print("soak: the fight's first quick save was never made"); sys.exit(1)
shift = int(met.group(1)) - keys["fight_wait_ms"]
start, end = keys["fight_start_ms"] + shift, keys["fight_end_ms"] + shift
keys["save_or_load_ms"] = [t + shift for t in keys["save_or_load_ms"]]
frames = []
with open(os.path.join(work, "frames.txt")) as f:
    next(f)
    for line in f:
        words = line.split()
        if len(words) >= 3: frames.append((int(words[1]), float(words[2])))
fight = [(t, ms) for t, ms in frames if start <= t <= end]
ok = True
if not fight:
    print("soak: no frames of the fight were profiled"); sys.exit(1)
def own_work(t):
    return any(k <= t <= k + 500 for k in keys["save_or_load_ms"])
times = sorted(ms for _, ms in fight)
p50 = times[len(times) // 2]
p99 = times[min(len(times) - 1, int(0.99 * len(times)))]
later = [(t, ms) for t, ms in fight if t >= start + 60000 and not own_work(t)]
worst_t, worst = max(later, key=lambda f: f[1]) if later else (0, 0.0)
over = [f for f in later if f[1] > 10 * p50]
played_min = (fight[-1][0] - start) / 60000.0
print(f"frames {len(fight)} over {played_min:.1f} minutes of the fight's clock")
p999 = times[min(len(times) - 1, int(0.999 * len(times)))]
print(f"frame p50 {p50:.3f} ms, p99 {p99:.3f} ms, p99.9 {p999:.3f} ms, worst after the first minute {worst:.3f} ms "
      f"({worst / p50:.1f}x p50) at {(worst_t - start) / 1000:.1f} s; frames over 10x p50: {len(over)}")
memory = []
if os.path.exists(os.path.join(work, "memory.txt")):
    for line in open(os.path.join(work, "memory.txt")):
        t, kb = line.split(); memory.append((int(t), int(kb)))
def rss_at(minute):
    target = start + minute * 60000
    near = [m for m in memory if m[0] <= target]
    return near[-1] if near else None
minutes = (end - start) // 60000
five, last = rss_at(5), rss_at(minutes)
if five and last and minutes > 5:
    growth = (last[1] - five[1]) / five[1]
    print(f"resident memory: minute 5 {five[1] / 1024:.1f} MiB, minute {minutes} {last[1] / 1024:.1f} MiB "
          f"({100 * growth:+.2f} %), peak {max(kb for _, kb in memory) / 1024:.1f} MiB")
    if abs(growth) > 0.05: print("soak: resident memory changed by more than 5 %"); ok = False
else:
    print("soak: resident memory was not read at minute 5 and at the end"); ok = False
if over:
    print("soak: frames over 10x p50 after the first minute at "
          + ", ".join(f"{(t - start) / 1000:.1f} s ({ms:.1f} ms)" for t, ms in over[:10])); ok = False
if played_min < minutes - 0.5:
    print("soak: the fight did not play to its end"); ok = False
if status != 0:
    print("soak: the game did not exit with 0"); ok = False
stopped = "Input script: stopped" in open(os.path.join(work, "output.txt"), errors="replace").read()
if stopped:
    print("soak: the input script stopped"); ok = False
print("soak: " + ("passed" if ok else "FAILED"))
sys.exit(0 if ok else 1)
EOF
