// The reply envelope and every record's decoder, over any reply body.

#include "FuzzSupport.h"

#include "service/WireDecoding.h"

#include <cmath>

namespace {

void checkDay(const AttendanceDay &day)
{
    // Numbers come from JSON: always finite.
    FUZZ_CHECK(std::isfinite(day.totalMinutes));
    // An absent figure passes; a present one must be finite.
    for (const std::optional<double> &minutes :
         {day.effectiveMinutes, day.annualMinutes, day.personalMinutes, day.sickMinutes, day.compensatoryMinutes})
        FUZZ_CHECK(!minutes || std::isfinite(*minutes));
}

// Decodes one body as T and checks two levels: a body that can't be decoded must give an error
// text, while a decoded reply may still report failure.
template <typename T>
void decode(const QByteArray &body)
{
    const Result<APIEnvelope<T>> decoded = decodeEnvelope<T>(body);
    if (!decoded.ok()) {
        FUZZ_CHECK(!decoded.error().description.isEmpty());
        return;
    }
    const Result<T> outcome = decoded.value().outcome();
    // Success needs both the flag and a payload: isSucc without res is a failed outcome, and so is
    // res without isSucc.
    FUZZ_CHECK(outcome.ok() == (decoded.value().isSucc && decoded.value().res.has_value()));
    // Compiled for this type only, since the block reads its board.
    if constexpr (std::is_same_v<T, AttendanceResponse>) {
        if (outcome.ok()) {
            for (const Employee &employee : outcome.value().board.employeeList) {
                for (const AttendanceDay &day : employee.days)
                    checkDay(day);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    decode<AttendanceResponse>(body);
    decode<LoginResult>(body);
    return 0;
}
