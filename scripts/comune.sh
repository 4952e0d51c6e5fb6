# shellcheck shell=sh
# Sourced by the scripts that build: what they need to know of this system,
# asked in ways that every POSIX system answers (no nproc on macOS or BSD).

# How many jobs to build with: one per processor.
lavori() {
    getconf _NPROCESSORS_ONLN 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2
}

# The CMake generator for a system whose make is not GNU make (the BSDs):
# ninja, or GNU make under the name gmake. Nothing where make is GNU's.
generatore() {
    if command -v make >/dev/null 2>&1 && make --version 2>/dev/null | grep -q GNU; then
        return 0
    elif command -v ninja >/dev/null 2>&1; then
        echo "-G Ninja"
    elif command -v gmake >/dev/null 2>&1; then
        echo "-DCMAKE_MAKE_PROGRAM=gmake"
    fi
}
