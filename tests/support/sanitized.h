// Whether this test program is built with AddressSanitizer.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define HM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HM_SANITIZED 1
#endif
#endif
#ifndef HM_SANITIZED
#define HM_SANITIZED 0
#endif
