// The source the test programs' precompiled header is built beside
// (vx_test_pch in cmake/vorbex.cmake); it holds nothing of its own.
