#!/usr/bin/env bash
# Runs a command on the current X display, or on a fresh Xvfb when there is none.
# Usage: with-display.sh <command> [args...]
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
command -v xvfb-run >/dev/null || { echo "with-display: no DISPLAY and no xvfb-run" >&2; exit 1; }
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
