/*
 * Chooses the row kernels that the fax reduction runs: the AVX2 set when it was compiled in and
 * the processor reports AVX2, otherwise the portable set.
 */
#include "fax/core/FaxRowKernels.h"

namespace FaxRowKernelsPortable {
const FaxRowKernels& kernels();
}
#ifdef QUILLON_AVX2_ROW_KERNELS
namespace FaxRowKernelsAvx2 {
const FaxRowKernels& kernels();
}

namespace {

bool processorHasAvx2()
{
    // The processor's feature data is filled in before it is queried.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

} // namespace
#endif

const FaxRowKernels& PortableFaxRowKernels()
{
    return FaxRowKernelsPortable::kernels();
}

const FaxRowKernels& BestFaxRowKernels()
{
#ifdef QUILLON_AVX2_ROW_KERNELS
    // Asked once: the answer cannot change while the program runs.
    static const bool avx2 = processorHasAvx2();
    if (avx2)
        return FaxRowKernelsAvx2::kernels();
#endif
    return PortableFaxRowKernels();
}
