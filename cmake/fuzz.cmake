# libFuzzer targets for the file readers (clang only).
