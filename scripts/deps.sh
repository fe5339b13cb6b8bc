#!/bin/sh
# Installs the Debian packages that are missing. `deps.sh run` (the default):
# what building and running the program needs; `deps.sh test`: that plus the
# test, benchmark and fuzzing tools. As root it runs apt-get; otherwise it
# prints the command.
set -eu
RUN_PKGS="build-essential cmake pkg-config libasound2-dev libjack-jackd2-dev
libfluidsynth-dev timgm6mb-soundfont"
TEST_PKGS="googletest libgtest-dev libgmock-dev libbenchmark-dev jackd2 tmux clang
libclang-rt-14-dev libncurses-dev python3-mido fluidsynth"
PKGS="$RUN_PKGS"
[ "${1:-run}" = test ] && PKGS="$RUN_PKGS $TEST_PKGS"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # jackd2 asks about real-time priority; the default answer is fine here.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | debconf-set-selections 2>/dev/null || true
  apt-get install -y -qq --no-install-recommends $missing
else
  echo "Missing packages. Run:"
  echo "  sudo apt-get update && sudo apt-get install -y$missing"
  exit 1
fi
