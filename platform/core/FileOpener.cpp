/*
 * Defines FileOpener's virtual destructor here; open() remains pure virtual.
 */
#include "platform/core/FileOpener.h"

FileOpener::~FileOpener() = default;
