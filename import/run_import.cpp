// The import run.
#include "import/run_import.h"

#include "host/result_codes.h"

ResultCode RunImport(ImporterInstance*, AssetInterface*) { return ErrImportFailed; }
