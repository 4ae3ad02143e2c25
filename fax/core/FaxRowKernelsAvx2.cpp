// The row kernels for processors with AVX2; CMake compiles this file with
// -mavx2 (and nothing else that could change a result) on x86-64 only.
#define FAX_ROW_KERNELS_NAMESPACE FaxRowKernelsAvx2
#include "fax/core/FaxRowKernels.inc"
