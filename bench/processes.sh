# Sourced by the benchmark scripts.

# Ends the processes these ids name and waits for each; an id of a process
# already gone is passed over.
endProcesses() {
  local pid
  for pid in "$@"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
