// The source the libraries' precompiled header is built beside
// (vx_library_pch in cmake/vorbex.cmake); it holds nothing of its own.
