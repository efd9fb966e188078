#pragma once

#include "service/APIEnvelope.h"
#include "service/ServiceRecords.h"

#include <QByteArray>

// Decodes a whole reply body, or fails with a Chinese text that names the first place that is wrong.
// Nothing is accepted partially, and nothing is thrown.
template <typename T>
Result<APIEnvelope<T>> decodeEnvelope(const QByteArray &body);

extern template Result<APIEnvelope<LoginResult>> decodeEnvelope(const QByteArray &body);
extern template Result<APIEnvelope<AttendanceResponse>> decodeEnvelope(const QByteArray &body);
