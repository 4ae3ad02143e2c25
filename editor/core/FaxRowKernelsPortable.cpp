// The row kernels for any processor.
#define FAX_ROW_KERNELS_NAMESPACE FaxRowKernelsPortable
#include "editor/core/FaxRowKernels.inc"
