#include "hash/cpu_features.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace Tallyroot {
namespace {

CpuFeatures detect() {
  CpuFeatures features;
#if defined(__x86_64__)
  __builtin_cpu_init();
  features.sse41 = __builtin_cpu_supports("sse4.1");
  features.ssse3 = __builtin_cpu_supports("ssse3");
  features.pclmul = __builtin_cpu_supports("pclmul");
  features.avx2 = __builtin_cpu_supports("avx2");
  features.avx512f = __builtin_cpu_supports("avx512f");
  features.avx512bw = __builtin_cpu_supports("avx512bw");
  features.avx512vl = __builtin_cpu_supports("avx512vl");
  // Not every compiler knows "vpclmulqdq" and "sha" as feature names: the processor itself
  // tells them (leaf 7: ECX bit 10 and EBX bit 29).
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
    features.vpclmulqdq = (ecx & (1u << 10)) != 0;
    features.sha = (ebx & (1u << 29)) != 0;
  }
#endif
  return features;
}

}  // namespace

const CpuFeatures& cpuFeatures() {
  static const CpuFeatures features = detect();
  return features;
}

}  // namespace Tallyroot
