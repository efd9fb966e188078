#include "service/Keychain.h"

#include <QStringDecoder>

// glib's headers use "signals" as a name, which Qt defines as a keyword.
#undef signals
#include <libsecret/secret.h>

namespace {

// Items are matched by their attributes alone, so an item placed with secret-tool is found too.
const SecretSchema *tokenSchema()
{
    static const SecretSchema schema = {
        "cn.ferrolake.dyx.attendance-menubar",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    };
    return &schema;
}

} // namespace

std::optional<QString> Keychain::read(const QString &service, const QString &account)
{
    GError *error = nullptr;
    SecretValue *value = secret_password_lookup_binary_sync(tokenSchema(), nullptr, &error, "service",
                                                            service.toUtf8().constData(), "account",
                                                            account.toUtf8().constData(), nullptr);
    g_clear_error(&error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes, qsizetype(length)));
    secret_value_unref(value);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void Keychain::save(const QString &text, const QString &service, const QString &account)
{
    const QByteArray serviceName = service.toUtf8();
    const QByteArray accountName = account.toUtf8();
    GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char *>("service"), const_cast<char *>(serviceName.constData()));
    g_hash_table_insert(attributes, const_cast<char *>("account"), const_cast<char *>(accountName.constData()));
    const QByteArray bytes = text.toUtf8();
    SecretValue *value = secret_value_new(bytes.constData(), bytes.size(), "text/plain");
    GError *error = nullptr;
    // Without a schema the item carries exactly these two attributes, so this replaces the one item of
    // the pair, also one placed with secret-tool (a schema would add an attribute and a second item).
    secret_service_store_sync(nullptr, nullptr, attributes, SECRET_COLLECTION_DEFAULT, "蓝杉杉考勤登录令牌", value,
                              nullptr, &error);
    g_clear_error(&error);
    secret_value_unref(value);
    g_hash_table_unref(attributes);
}

void Keychain::deleteItem(const QString &service, const QString &account)
{
    GError *error = nullptr;
    secret_password_clear_sync(tokenSchema(), nullptr, &error, "service", service.toUtf8().constData(), "account",
                               account.toUtf8().constData(), nullptr);
    g_clear_error(&error);
}
