/*
 * Builds the dashboard's widgets once, then changes only their texts, the timeline and whether the
 * no-data note shows. Two paths lead to updateCard: a change in the store goes through rebuild,
 * which also renews the header, while the timer goes through tick, which arms the timer again for
 * the following second. Showing the widget starts that chain and hiding it stops it; a store
 * change while hidden still renews the texts but starts no timer. The card has to be built before
 * the first rebuild, because updateCard uses its widgets without checking for null.
 */
#include "views/DayDashboard.h"

#include "store/AttendanceStore.h"
#include "views/AttendanceTimeline.h"
#include "views/DashboardWidgets.h"
#include "views/PanelStyle.h"
#include "worktime/DaySnapshot.h"
#include "worktime/DurationTexts.h"
#include "worktime/TargetMetric.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QVBoxLayout>

namespace {

class DayCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Hands on the event's region, so that a figure changing each second costs only its own part
    // of the card's background, not the whole rounded shape with its edge.
    void paintEvent(QPaintEvent *event) override { paintPanelShape(this, event->region(), 12, 0.025, 0.10); }
};

} // namespace

// The store is kept by reference and has to outlive the dashboard.
DayDashboard::DayDashboard(AttendanceStore &store, QWidget *parent)
    : QWidget(parent),
      m_store(store),
      m_name(
          new SymbolLabel(Symbol::Clock, PanelStyle::font(13, QFont::DemiBold), PanelStyle::primary(this), true, this)),
      m_syncStatus(new QLabel(this)),
      m_noData(new QLabel(QStringLiteral("今天还没有考勤数据"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(PanelStyle::scaled(12));

    m_name->setObjectName(QStringLiteral("userName"));
    m_syncStatus->setObjectName(QStringLiteral("syncStatus"));
    m_noData->setObjectName(QStringLiteral("noData"));
    auto *header = new QHBoxLayout;
    m_syncStatus->setFont(PanelStyle::font(11));
    PanelStyle::setTextColor(m_syncStatus, PanelStyle::secondary(this));
    // The stretch gives the name all the width the status leaves over.
    header->addWidget(m_name, 1);
    header->addWidget(m_syncStatus);
    layout->addLayout(header);
    layout->addWidget(buildCard());
    m_noData->setFont(PanelStyle::font(10));
    PanelStyle::setTextColor(m_noData, PanelStyle::secondary(this));
    layout->addWidget(m_noData);

    // Single shot, because each wait is worked out anew from the clock; a repeating interval would
    // carry any lateness along. A coarse timer may be off by 5 %, about 50 ms on a one-second
    // wait, and could fire before the second has turned.
    m_schedule.setSingleShot(true);
    m_schedule.setTimerType(Qt::PreciseTimer);
    connect(&m_schedule, &QTimer::timeout, this, [this] { tick(); });
    connect(&m_store, &AttendanceStore::changed, this, &DayDashboard::rebuild);
    // The next second is counted afresh from the wall clock once it has jumped.
    connect(&m_store, &AttendanceStore::clockJumped, this, [this] {
        // tick arms the timer without looking at visibility, so a hidden dashboard would start
        // ticking here. When visible, starting the running timer again replaces the wait that was
        // counted from the old time.
        if (isVisible())
            tick();
    });
    rebuild();
}

// Creates the card's widgets and sets the member pointers to them; the texts that vary stay empty
// until updateCard fills them. The widgets belong to the card, and the card to the dashboard.
QWidget *DayDashboard::buildCard()
{
    auto *card = new DayCard(this);
    auto *rows = new QVBoxLayout(card);
    const int padding = PanelStyle::scaled(12);
    rows->setContentsMargins(padding, padding, padding, padding);
    rows->setSpacing(padding);
    const QColor secondary = PanelStyle::secondary(this);
    const QFont small = PanelStyle::font(11);
    const QFont punchFont = PanelStyle::font(16, QFont::DemiBold, true);

    auto *cardHeader = new QHBoxLayout;
    m_cardDate = new QLabel(card);
    m_cardDate->setObjectName(QStringLiteral("cardDate"));
    m_cardDate->setTextFormat(Qt::PlainText); // the record's date, as the service wrote it
    m_cardDate->setFont(PanelStyle::font(14, QFont::DemiBold));
    m_badge = new BadgeLabel(card);
    m_badge->setObjectName(QStringLiteral("badge"));
    m_badge->setFont(small);
    PanelStyle::setTextColor(m_badge, secondary);
    cardHeader->addWidget(m_cardDate);
    cardHeader->addStretch();
    cardHeader->addWidget(m_badge);
    rows->addLayout(cardHeader);

    auto *punches = new QHBoxLayout;
    auto *firstLabel = new SymbolLabel(Symbol::ArrowToLine, small, secondary, false, card);
    firstLabel->setText(QStringLiteral("首次"));
    m_firstPunch = new FigureLabel(card);
    m_firstPunch->setObjectName(QStringLiteral("firstPunch"));
    m_firstPunch->setFont(punchFont);
    m_lastPunchLabel = new QLabel(card);
    m_lastPunchLabel->setObjectName(QStringLiteral("lastPunchLabel"));
    m_lastPunchLabel->setFont(small);
    PanelStyle::setTextColor(m_lastPunchLabel, secondary);
    m_lastPunch = new FigureLabel(card);
    m_lastPunch->setObjectName(QStringLiteral("lastPunch"));
    m_lastPunch->setFont(punchFont);
    // Bottom alignment sets the small captions level with the foot of the larger times instead of
    // centring them beside these.
    punches->addWidget(firstLabel, 0, Qt::AlignBottom);
    punches->addWidget(m_firstPunch, 0, Qt::AlignBottom);
    punches->addStretch();
    punches->addWidget(m_lastPunchLabel, 0, Qt::AlignBottom);
    punches->addWidget(m_lastPunch, 0, Qt::AlignBottom);
    rows->addLayout(punches);

    m_timeline = new AttendanceTimeline(card);
    m_timeline->setObjectName(QStringLiteral("timeline"));
    rows->addWidget(m_timeline);
    rows->addWidget(horizontalDivider(card));

    auto *metrics = new QHBoxLayout;
    m_worked = new MetricView(Qt::AlignLeft, card);
    m_worked->setObjectName(QStringLiteral("workedMetric"));
    // The day's main figure takes the focus as the dashboard comes up, for a screen reader to read. It and
    // the departures are stops of Tab, so that the keys come back to them from the buttons below.
    m_worked->setFocusPolicy(Qt::StrongFocus);
    m_target = new MetricView(Qt::AlignRight, card);
    m_target->setObjectName(QStringLiteral("targetMetric"));
    metrics->addWidget(m_worked, 0, Qt::AlignTop);
    metrics->addStretch();
    metrics->addWidget(m_target, 0, Qt::AlignTop);
    rows->addLayout(metrics);
    rows->addWidget(horizontalDivider(card));

    auto *countdowns = new QHBoxLayout;
    countdowns->setSpacing(PanelStyle::scaled(10));
    // A reference to the pointer, so that the assignment fills m_departures itself. The equal
    // stretch gives the tiles the same share of the row.
    for (CountdownTile *&tile : m_departures) {
        tile = new CountdownTile(card);
        tile->setObjectName(QStringLiteral("departure"));
        tile->setFocusPolicy(Qt::StrongFocus);
        countdowns->addWidget(tile, 1);
    }
    rows->addLayout(countdowns);
    return card;
}

void DayDashboard::rebuild()
{
    m_name->setText(m_store.userName().isEmpty() ? QStringLiteral("今日考勤") : m_store.userName());
    // A running sync comes before the message of an earlier one, so a retry after a failure reads
    // as syncing, not as failed.
    m_syncStatus->setText(m_store.isBusy()               ? QStringLiteral("同步中…")
                          : !m_store.message().isEmpty() ? QStringLiteral("同步失败")
                                                         : QStringLiteral("已同步"));
    // While a sync runs, the missing day may still arrive, so the note waits until the store is
    // idle and still has none.
    setShown(m_noData, !m_store.day() && !m_store.isBusy());
    updateCard(m_store.now());
}

// Everything on the card is derived from the one `now` passed in, so its figures cannot disagree
// about the second. An empty day is allowed: the date falls back to a general title and the badge
// to its last case.
void DayDashboard::updateCard(const QDateTime &now)
{
    const std::optional<AttendanceDay> &day = m_store.day();
    const WorkTime::DayFigures figures = WorkTime::daySnapshot(day, now);
    m_cardDate->setText(day ? day->date : QStringLiteral("今日考勤"));
    // Punched out is tested first, as such a day may have a first punch too. A day without a first
    // punch reads the same as no day at all.
    m_badge->setText(figures.punchedOut  ? QStringLiteral("已下班")
                     : day && day->first ? QStringLiteral("打卡中")
                                         : QStringLiteral("尚未打卡"));
    m_firstPunch->setFigure(WorkTime::clockText(figures.firstPunch));
    m_lastPunchLabel->setText(figures.punchedOut ? QStringLiteral("末次") : QStringLiteral("当前"));
    // Without a last punch this place shows the running time, under the caption chosen above for a
    // day not yet punched out.
    m_lastPunch->setFigure(WorkTime::clockText(figures.lastPunch.value_or(now)));
    m_timeline->setMoment(figures);
    // With no time worked the spoken text stays empty, and a screen reader says the shown value
    // instead.
    m_worked->setMetric(QStringLiteral("已打卡"), WorkTime::elapsedText(figures.worked),
                        figures.worked ? WorkTime::durationText(*figures.worked) : QString());
    const TargetMetric next = targetMetric(figures);
    m_target->setMetric(next.title, next.value);
    // m_departures has its size from the same array, so the index fits both; figures.departures
    // has to keep the order of the targets too.
    for (size_t i = 0; i < std::size(WorkTime::targets); ++i) {
        m_departures[i]->setDeparture(WorkTime::targets[i].label.toString(),
                                      WorkTime::clockText(figures.departures[i]));
    }
}

void DayDashboard::focusMainFigure()
{
    m_worked->setFocus();
}

void DayDashboard::tick()
{
    const QDateTime now = m_store.now();
    updateCard(now);
    // Each tick falls just after the clock's next whole second, so the card's seconds turn with the
    // desktop's clock rather than up to a second behind it.
    constexpr int pastTheSecondMs = 2;
    // At 250 ms past a second the wait is 1000 - 250 + 2 = 752 ms; at 999 ms it is 3 ms and at 0
    // ms it is 1002 ms, so it is never zero or negative.
    m_schedule.start(1000 - now.time().msec() + pastTheSecondMs);
}

// Ticks at once rather than waiting for the next second, since the card may still show the time at
// which it was last hidden.
void DayDashboard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tick();
}

// The pending shot has to be cancelled, as its tick would arm the next one and keep the hidden
// card updating.
void DayDashboard::hideEvent(QHideEvent *event)
{
    m_schedule.stop();
    QWidget::hideEvent(event);
}
