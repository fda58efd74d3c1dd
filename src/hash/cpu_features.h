// What the processor offers the hash engines beyond the base instruction set, asked once for
// the whole program: every engine chooses its fastest path from the same answers.
#pragma once

namespace Tallyroot {

struct CpuFeatures {
  bool sse41 = false;
  bool ssse3 = false;
  bool pclmul = false;    // carry-less multiplication: the CRC's folding path
  bool avx2 = false;      // 8 MD5 lanes
  bool avx512f = false;   // with avx512bw: 16 MD5 lanes; with avx512vl and vpclmulqdq: the
  bool avx512bw = false;  // CRC's 512-bit folding
  bool avx512vl = false;
  bool vpclmulqdq = false;
  bool sha = false;  // the SHA extensions of SHA-256
};

// The features of the processor the program runs on; none outside x86-64.
const CpuFeatures& cpuFeatures();

}  // namespace Tallyroot
