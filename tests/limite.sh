#!/bin/sh
# limite.sh COMMAND...: runs COMMAND (an emulator and the test it runs) with
# at most $QUARVELO_LIMITE_PROCESSORE seconds of processor time, if that is
# set, so that a test that spins is stopped in seconds. ulimit -t is not
# POSIX, but every shell of the systems that cross-build has it.
if [ -n "${QUARVELO_LIMITE_PROCESSORE:-}" ]; then
    # shellcheck disable=SC3045 # as above
    ulimit -t "$QUARVELO_LIMITE_PROCESSORE" || exit 126
fi
exec "$@"
