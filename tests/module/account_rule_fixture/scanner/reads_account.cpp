// The page reader reaching up into the account's library, which stands above the module.
#include "scanner/html_document.h"
#include "account/page_check.h"
