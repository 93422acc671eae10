#!/usr/bin/env bash
# Fails when a C++ file of the project is not laid out as .clang-format says.
# `clang-format -i FILE` lays a file out.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "format: every C++ file is laid out as .clang-format says"
