#pragma once
// The one way services include cpp-httplib. The system library is built with
// TLS, zlib and brotli support and its class layouts change with these switches,
// so every translation unit that uses it must see the same ones (an includer that
// forgot them would corrupt memory silently instead of failing to build).
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>
