/*
 * Feeds raw reply bytes to decodeEnvelope and checks which end they reach: a decoding error, a
 * refusal by the service, or a typed payload. Each table row pairs a body with its expected end
 * and text, and envelopeOutcome takes it through two stages, first the decoding and then outcome()
 * on the decoded envelope. The other tests read the decoded members themselves, once for
 * attendance and once for the login. The tests share no state and use no network, so their order
 * does not matter.
 */
#include "service/WireDecoding.h"

#include <QtTest>

// Table cells are held as QVariant, so the enum has to be a known metatype before it can be a
// column type.
Q_DECLARE_METATYPE(ServiceError::Kind)

namespace {

// One valid day record; tests splice members into it.
QByteArray attendanceReply(const QByteArray &dayMembers, const QByteArray &envelopeTail = {})
{
    // The members land in the second day, so an error about them carries the path
    // employeeList[0].days[1]; the first day is complete and must not be the one blamed.
    // dayMembers needs no leading comma, because one already follows the date. envelopeTail stands
    // after the closing brace of res and has to bring its own comma, as in the "success ignores
    // err" row.
    return R"({"isSucc": true, "res": {"board": {"employeeList": [{"userId": "u1", "name": "张三", "days": [{"date": "2024-05-06", "totalMinutes": 0},{"date": "2024-05-07", )" +
           dayMembers + "}]}]}}" + envelopeTail + "}";
}

} // namespace

class WireDecodingTest : public QObject
{
    Q_OBJECT

private slots:
    void envelopeOutcome_data();
    void envelopeOutcome();
    void dayRecordKeepsAbsentMembersAbsent();
    void loginPayload();
};

// QTest runs envelopeOutcome once for each row here, matching the two by the _data suffix. The
// rows go from replies that decode, through wrong members of the envelope and of the payload, to
// bytes the JSON parser refuses.
void WireDecodingTest::envelopeOutcome_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("succeeds");
    // In a succeeding row the kind only has to differ from Decoding; such rows carry Request and
    // an empty text that is not compared.
    QTest::addColumn<ServiceError::Kind>("kind");
    // For Request: the exact description. For Decoding: a text the description must contain.
    QTest::addColumn<QString>("text");

    using K = ServiceError::Kind;
    const QByteArray valid = attendanceReply(R"("totalMinutes": 12.5)");
    QTest::newRow("success") << valid << true << K::Request << QString();
    // With isSucc true and a payload present, an err beside them does not turn the reply into a
    // failure.
    QTest::newRow("success ignores err") << attendanceReply(R"("totalMinutes": 1)", R"(, "err": {"message": "x"})")
                                         << true << K::Request << QString();
    QTest::newRow("refusal") << QByteArray(R"({"isSucc": false, "err": {"message": "登录已过期"}})") << false
                             << K::Request << QStringLiteral("登录已过期");
    // A refusal may leave err out altogether; outcome() then supplies a general text of its own.
    QTest::newRow("failure without err") << QByteArray(R"({"isSucc": false})") << false << K::Request
                                         << QStringLiteral("请求失败");
    // A null res counts as no payload, and without one even isSucc true ends as a refusal.
    QTest::newRow("null payload") << QByteArray(R"({"isSucc": true, "res": null})") << false << K::Request
                                  << QStringLiteral("请求失败");
    // The payload is missing here too, but err is present, so its message is used instead of the
    // general text.
    QTest::newRow("success without payload")
        << QByteArray(R"({"isSucc": true, "err": {"message": "x"}})") << false << K::Request << QStringLiteral("x");
    // An empty message is passed on as it is. The general text replaces only a missing err, not an
    // empty one.
    QTest::newRow("empty message") << QByteArray(R"({"isSucc": false, "err": {"message": ""}})") << false << K::Request
                                   << QString();
    // 401.0 is written with a fraction but has a whole value, so it passes as an integer; 401.5
    // further down does not.
    QTest::newRow("err with code text and whole httpCode")
        << QByteArray(R"({"isSucc": false, "err": {"message": "m", "code": "E1", "httpCode": 401.0}})") << false
        << K::Request << QStringLiteral("m");

    // Nothing is converted to a boolean: the text "true" and the number 1 both fail, where a
    // lenient reader would take them for success.
    QTest::newRow("isSucc text") << QByteArray(R"({"isSucc": "true"})") << false << K::Decoding
                                 << QStringLiteral("isSucc 应为布尔值");
    QTest::newRow("isSucc number") << QByteArray(R"({"isSucc": 1})") << false << K::Decoding
                                   << QStringLiteral("isSucc 应为布尔值");
    QTest::newRow("isSucc missing") << QByteArray(R"({"res": {}})") << false << K::Decoding
                                    << QStringLiteral("缺少 isSucc");
    // Once err is there, its message is required, although err itself may be absent.
    QTest::newRow("err without message") << QByteArray(R"({"isSucc": false, "err": {}})") << false << K::Decoding
                                         << QStringLiteral("缺少 err.message");
    QTest::newRow("err code number") << QByteArray(R"({"isSucc": false, "err": {"message": "m", "code": 401}})")
                                     << false << K::Decoding << QStringLiteral("err.code 应为文本");
    QTest::newRow("err httpCode fraction")
        << QByteArray(R"({"isSucc": false, "err": {"message": "m", "httpCode": 401.5}})") << false << K::Decoding
        << QStringLiteral("err.httpCode 应为整数");
    // The payload is checked even beside a refusal. A malformed res therefore wins over the
    // service's own message, and the user's expired sign-in is reported as a decoding error.
    QTest::newRow("invalid payload beside refusal")
        << QByteArray(R"({"isSucc": false, "res": {"board": 3}, "err": {"message": "登录已过期"}})") << false
        << K::Decoding << QStringLiteral("res.board 应为对象");

    QTest::newRow("day without totalMinutes") << attendanceReply(R"("first": "x")") << false << K::Decoding
                                              << QStringLiteral("缺少 res.board.employeeList[0].days[1].totalMinutes");
    // Null does not satisfy a required member, whereas an optional one such as sickMinutes reads
    // null as absent. The text is only the path, so the row does not depend on how the error is
    // worded.
    QTest::newRow("day with null totalMinutes")
        << attendanceReply(R"("totalMinutes": null)") << false << K::Decoding << QStringLiteral("days[1].totalMinutes");
    QTest::newRow("totalMinutes text") << attendanceReply(R"("totalMinutes": "480")") << false << K::Decoding
                                       << QStringLiteral("res.board.employeeList[0].days[1].totalMinutes 应为数字");
    QTest::newRow("approvedHome number") << attendanceReply(R"("totalMinutes": 1, "approvedHome": 1)") << false
                                         << K::Decoding << QStringLiteral("days[1].approvedHome 应为布尔值");
    QTest::newRow("approvedOut text") << attendanceReply(R"("totalMinutes": 1, "approvedOut": "true")") << false
                                      << K::Decoding << QStringLiteral("days[1].approvedOut 应为布尔值");
    QTest::newRow("first number") << attendanceReply(R"("totalMinutes": 1, "first": 20240506)") << false << K::Decoding
                                  << QStringLiteral("days[1].first 应为文本");
    QTest::newRow("userId number")
        << QByteArray(R"({"isSucc": true, "res": {"board": {"employeeList": [{"userId": 12345, "days": []}]}}})")
        << false << K::Decoding << QStringLiteral("res.board.employeeList[0].userId 应为文本");
    QTest::newRow("days missing") << QByteArray(
                                         R"({"isSucc": true, "res": {"board": {"employeeList": [{"name": "a"}]}}})")
                                  << false << K::Decoding << QStringLiteral("缺少 res.board.employeeList[0].days");
    // An empty object is not taken for an empty list.
    QTest::newRow("employeeList object") << QByteArray(R"({"isSucc": true, "res": {"board": {"employeeList": {}}}})")
                                         << false << K::Decoding << QStringLiteral("res.board.employeeList 应为数组");
    // The first employee has nothing but an empty days list and passes, so the error must point at
    // index 1 of the employees and index 0 of that employee's days.
    QTest::newRow("malformed second employee")
        << QByteArray(
               R"({"isSucc": true, "res": {"board": {"employeeList": [{"days": []}, {"days": [{"date": 1, "totalMinutes": 0}]}]}}})")
        << false << K::Decoding << QStringLiteral("res.board.employeeList[1].days[0].date 应为文本");

    // An empty body gets a text of its own, apart from the one for bytes that are not JSON.
    QTest::newRow("empty body") << QByteArray() << false << K::Decoding << QStringLiteral("内容为空");
    QTest::newRow("html") << QByteArray("<html><body>502</body></html>") << false << K::Decoding
                          << QStringLiteral("不是有效的 JSON");
    QTest::newRow("top-level array") << QByteArray("[]") << false << K::Decoding << QStringLiteral("顶层 应为对象");
    // The whole body has to be one JSON document; a complete object at the front is not enough.
    QTest::newRow("trailing garbage") << QByteArray(R"({"isSucc": false} x)") << false << K::Decoding
                                      << QStringLiteral("不是有效的 JSON");
    // This literal is not a raw string, so \x01 puts a real control byte into the body. JSON
    // allows such a character in text only in escaped form.
    QTest::newRow("raw control character in text")
        << QByteArray("{\"isSucc\": false, \"err\": {\"message\": \"a\x01\"}}") << false << K::Decoding
        << QStringLiteral("不是有效的 JSON");
    // The byte 0xff occurs nowhere in valid UTF-8.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"isSucc\": false, \"err\": {\"message\": \"\xff\"}}") << false
                                   << K::Decoding << QStringLiteral("不是有效的 JSON");
    // The JSON parser itself refuses numbers a double cannot hold, wherever they stand.
    QTest::newRow("number beyond double range in an ignored member")
        << attendanceReply(R"("totalMinutes": 1, "overtimeMinutes": 1e400)") << false << K::Decoding
        << QStringLiteral("数值超出范围");
    // The largest double is about 1.8e308, so -1e309 has no finite value to decode to.
    QTest::newRow("negative number beyond double range")
        << attendanceReply(R"("totalMinutes": -1e309)") << false << K::Decoding << QStringLiteral("数值超出范围");
    // A 1 followed by 400 zeros, with no exponent or decimal point, shows that plain integers are
    // held to the same range.
    QTest::newRow("integer beyond double range in the envelope")
        << QByteArray(R"({"isSucc": false, "err": {"message": "m"}, "t": 1)") + QByteArray(400, '0') + "}" << false
        << K::Decoding << QStringLiteral("数值超出范围");
    // The brackets balance, so the depth of 100000 is the one reason to fail. The expected result
    // is an ordinary error rather than a stack used up by recursion.
    QTest::newRow("deep nesting") << QByteArray(R"({"isSucc": true, "x": )") + QByteArray(100000, '[') +
                                         QByteArray(100000, ']') + "}"
                                  << false << K::Decoding << QStringLiteral("嵌套层数过多");
}

void WireDecodingTest::envelopeOutcome()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, succeeds);
    QFETCH(ServiceError::Kind, kind);
    QFETCH(QString, text);

    const Result<APIEnvelope<AttendanceResponse>> decoded = decodeEnvelope<AttendanceResponse>(body);
    // Without an envelope there is no outcome to ask for, so the test ends in this branch.
    // Comparing the row's own kind as well makes a row fail here if it expected a success or a
    // refusal.
    if (!decoded.ok()) {
        QCOMPARE(decoded.error().kind, ServiceError::Kind::Decoding);
        QCOMPARE(kind, ServiceError::Kind::Decoding);
        QVERIFY2(decoded.error().description.contains(text), qPrintable(decoded.error().description));
        return;
    }
    QVERIFY2(kind != ServiceError::Kind::Decoding, "decoded a reply that must fail");
    const Result<AttendanceResponse> outcome = decoded.value().outcome();
    QCOMPARE(outcome.ok(), succeeds);
    if (!succeeds) {
        QCOMPARE(outcome.error().kind, kind);
        // A refusal's text is compared whole, unlike the decoding texts above, so the empty
        // message of its row must arrive empty.
        QCOMPARE(outcome.error().description, text);
    }
}

void WireDecodingTest::dayRecordKeepsAbsentMembersAbsent()
{
    // One record mixes the cases that have to stay apart: members with a value, members with null,
    // members left out (last, personalMinutes), and an unknown nested one that must do no harm.
    const QByteArray body = attendanceReply(
        R"("first": "2024-05-07T09:00:00+08:00", "totalMinutes": 480, "effectiveMinutes": 480.5, "annualMinutes": 0,
           "sickMinutes": null, "approvedHome": false, "approvedOut": null, "unknown": {"deep": [1, 2]})");
    const auto decoded = decodeEnvelope<AttendanceResponse>(body);
    QVERIFY(decoded.ok());
    const Employee &employee = decoded.value().res->board.employeeList.at(0);
    QCOMPARE(employee.userId, QStringLiteral("u1"));
    QCOMPARE(employee.name, QStringLiteral("张三"));
    const AttendanceDay &day = employee.days.at(1);
    QCOMPARE(day.date, QStringLiteral("2024-05-07"));
    QCOMPARE(day.first, QStringLiteral("2024-05-07T09:00:00+08:00"));
    QVERIFY(!day.last);
    QCOMPARE(day.totalMinutes, 480.0);
    QCOMPARE(day.effectiveMinutes, 480.5);
    QCOMPARE(day.annualMinutes, 0.0); // present zero is not absent
    QVERIFY(!day.personalMinutes);
    QVERIFY(!day.sickMinutes);
    QCOMPARE(day.approvedHome, false); // present false is not absent
    QVERIFY(!day.approvedOut);

    // An empty employee list is a valid payload, not a missing one, so code that takes the first
    // employee has to check for it.
    const auto empty =
        decodeEnvelope<AttendanceResponse>(R"({"isSucc": true, "res": {"board": {"employeeList": []}}})");
    QVERIFY(empty.ok());
    QVERIFY(empty.value().res->board.employeeList.isEmpty());
}

void WireDecodingTest::loginPayload()
{
    // The id within user is not part of what the test expects back; an extra member there must not
    // fail the decoding.
    const auto decoded = decodeEnvelope<LoginResult>(
        R"({"isSucc": true, "res": {"user": {"name": "李四", "id": 9}, "token": "t.k", "expiresAt": "2099-01-01"}})");
    QVERIFY(decoded.ok());
    QCOMPARE(decoded.value().res->user.name, QStringLiteral("李四"));
    QCOMPARE(decoded.value().res->token, QStringLiteral("t.k"));

    // expiresAt is required. The id is gone as well, yet the error names only the expiry.
    const auto withoutExpiry =
        decodeEnvelope<LoginResult>(R"({"isSucc": true, "res": {"user": {"name": "李四"}, "token": "t"}})");
    QVERIFY(!withoutExpiry.ok());
    QVERIFY(withoutExpiry.error().description.contains(QStringLiteral("缺少 res.expiresAt")));
}

// Runs the tests under a QCoreApplication, so no display is needed. The include below brings in
// the moc code that a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(WireDecodingTest)
#include "tst_wiredecoding.moc"
