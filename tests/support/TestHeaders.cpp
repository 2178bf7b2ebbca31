// Compiles the test files' precompiled headers (TestHeaders.h).
