// The row kernels for any processor.
#define FAX_ROW_KERNELS_NAMESPACE FaxRowKernelsPortable
#include "fax/core/FaxRowKernels.inc"
