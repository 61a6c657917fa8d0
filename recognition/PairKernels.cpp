// The plain kernel, and the choice of a kernel for the processor at hand.
#include "recognition/PairKernels.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "surface/Error.h"

namespace daljice {

namespace {

PairKernel WidestAvailable() {
  // The single-precision tier decides most pairs at twice the lanes; measured faster on every
  // benchmark picture.
  if (KernelAvailable(PairKernel::Avx512Single)) return PairKernel::Avx512Single;
  // Avx512 is absent from this choice because KernelAvailable gives both AVX-512 kernels the same
  // answer: where the single-precision one is missing, so is the other. It runs only when asked
  // for by name.
  if (KernelAvailable(PairKernel::Avx2)) return PairKernel::Avx2;
  return PairKernel::Plain;
}

}  // namespace

const char* KernelName(PairKernel kernel) {
  switch (kernel) {
    case PairKernel::Avx512Single: return "avx512-single";
    case PairKernel::Avx512: return "avx512";
    case PairKernel::Avx2: return "avx2";
    case PairKernel::Plain: return "plain";
    case PairKernel::Automatic: break;
  }
  return "automatic";
}

// Plain and Automatic fall through to true on every processor. Each flag is read once, at the
// first call, and kept in a static.
bool KernelAvailable(PairKernel kernel) {
#if defined(__x86_64__)
  // The kernels use AVX2's gathers (and FMA-free arithmetic: every product and sum is rounded
  // on its own), AVX-512 Foundation's masks.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  if (kernel == PairKernel::Avx2) return avx2;
  if (kernel == PairKernel::Avx512 || kernel == PairKernel::Avx512Single) return avx512;
#else
  if (kernel == PairKernel::Avx2 || kernel == PairKernel::Avx512 || kernel == PairKernel::Avx512Single) return false;
#endif
  return true;
}

// An explicit request skips the environment; only Automatic consults DALJICE_PAIR_KERNEL, where
// unset and empty both mean the widest kernel. A kernel named there still has to pass the
// availability check at the end, so avx2 on a processor without it throws instead of falling back
// to plain.
PairKernel ResolveKernel(PairKernel requested) {
  if (requested == PairKernel::Automatic) {
    const char* named = std::getenv("DALJICE_PAIR_KERNEL");
    if (named == nullptr || *named == '\0') return WidestAvailable();
    const std::string name = named;
    requested = PairKernel::Automatic;
    for (const PairKernel k : {PairKernel::Avx512Single, PairKernel::Avx512, PairKernel::Avx2, PairKernel::Plain}) {
      if (name == KernelName(k)) requested = k;
    }
    // Automatic doubles as the mark for no match. The loop leaves the word automatic itself out,
    // so it is told from an unknown name here.
    if (requested == PairKernel::Automatic) {
      if (name == KernelName(PairKernel::Automatic)) return WidestAvailable();
      throw Error("Unknown pair kernel \"" + name + "\" in DALJICE_PAIR_KERNEL (avx512-single, avx512, avx2, plain or automatic)");
    }
  }
  if (!KernelAvailable(requested)) {
    throw Error(std::string("The pair kernel ") + KernelName(requested) + " needs an instruction set this processor lacks");
  }
  return requested;
}

namespace pair_kernels {

void IndexPlain(const pair_bounds::DirectionTables& t, Point a, const double* xb, const double* yb, int count,
                int reach, std::int32_t* index, IndexSpan& span) {
  for (int j = 0; j < count; ++j) {
    const int dx = a.x - static_cast<int>(xb[j]);
    const int dy = a.y - static_cast<int>(yb[j]);
    Cell cell;
    const bool family = dx == 0 || dy == 0 || dx == -dy;
    // The order of the tests matters: GeneralCell requires the families to be excluded first, and
    // the offset is read only once it has returned true.
    if (family || !pair_bounds::GeneralCell(t, a.x, a.y, dx, dy, cell) || cell.offset < -reach || cell.offset > reach) {
      index[j] = -1;
      continue;
    }
    const std::int32_t at = CellIndex::Of(cell, reach);
    index[j] = at;
    span.lowest = std::min(span.lowest, at);
    span.highest = std::max(span.highest, at);
  }
}

IndexFunction KernelFunction(PairKernel kernel) {
#if defined(__x86_64__)
  if (kernel == PairKernel::Avx512Single) return IndexAvx512Single;
  if (kernel == PairKernel::Avx512) return IndexAvx512;
  if (kernel == PairKernel::Avx2) return IndexAvx2;
#endif
  (void)kernel;
  return IndexPlain;
}

}  // namespace pair_kernels
}  // namespace daljice
