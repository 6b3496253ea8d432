// Placeholder until the global-memory stand-in lands.
#include "import/pixel_receiver.h"

#include "host/result_codes.h"

ResultCode ChoosePixelFormat(ImporterInstance*, int32_t, int32_t*, int32_t*) { return ErrBadArgument; }
ResultCode BeginImage(ImporterInstance*, const ImageDescription*) { return ErrBadArgument; }
ResultCode ReceiveRow(ImporterInstance*, int32_t, const uint8_t*) { return ErrBadArgument; }
