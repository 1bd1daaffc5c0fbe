#!/usr/bin/env bash
# link_checks.sh G++ LD DOS_MACHINE_DIR WORKDIR
#
# LUMO.COM's linker script must refuse, with its own message, a static
# constructor, a data segment larger than 64 KB and a file too large for a
# .COM (each segment within its 64 KB, the two together not), and accept
# the same small program without them (so each refusal is the check's
# doing).
set -euo pipefail
cxx=$1
ld=$2
dos=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work"

flags=(-std=c++20 -O2 -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti
       -fno-threadsafe-statics -fno-pic -fno-asynchronous-unwind-tables
       -fno-stack-protector -fcf-protection=none)
"$cxx" -m16 -march=i386 -c "$dos/start.S" -o start.o

# What start.S needs from the program, and nothing else.
cat > base.cpp <<'CPP'
unsigned char video_memory[16384];
extern "C" int dos_start() { return 0; }
CPP
cat > constructor.cpp <<'CPP'
int next_value();
int value = next_value();
CPP
cat > large.cpp <<'CPP'
unsigned char large_table[50000];
CPP
cat > long.cpp <<'CPP'
asm(".text\n.fill 40000, 1, 0x90\n");
extern const unsigned char long_table[30000] = {1};
CPP
for f in base constructor large long; do "$cxx" "${flags[@]}" -c $f.cpp -o $f.o; done

link() { "$ld" -m elf_i386 -nostdlib --no-check-sections -T "$dos/lumo.ld" -o out.elf "$@" 2>&1; }

fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(link start.o base.o) || fail "the small program does not link: $out"
echo "the small program links"

if out=$(link start.o base.o constructor.o --unresolved-symbols=ignore-all); then
  fail "a static constructor was accepted"
fi
echo "$out" | grep -q "static constructor (.init_array)" || fail "no clear message for a constructor: $out"
echo "a static constructor is refused: $(echo "$out" | grep -m1 "static constructor")"

if out=$(link start.o base.o large.o); then
  fail "a data segment over 64 KB was accepted"
fi
echo "$out" | grep -q -E "DATA' overflowed|data segment .* is larger than 64 KB" ||
  fail "no clear message for the overflow: $out"
echo "an overflowing data segment is refused: $(echo "$out" | grep -m1 -E "overflowed|larger than")"

if out=$(link start.o base.o long.o); then
  fail "a 70 KB file was accepted"
fi
echo "$out" | grep -q "the file is larger than a .COM may be" || fail "no clear message for the file size: $out"
echo "a file too large for a .COM is refused: $(echo "$out" | grep -m1 "the file is larger")"
echo PASS
