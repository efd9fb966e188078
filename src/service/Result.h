#pragma once

#include "platform/Result.h"
#include "service/ServiceError.h"

// A call to the attendance service fails with a ServiceError unless it names another error.
template <typename T, typename Error = ServiceError>
class Result;
