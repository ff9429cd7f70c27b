// The demo mails. Written for the demo; names and addresses are made up.
#include "mailclient/app/demo/demo_mailbox.h"

namespace mailclient::app::demo {

namespace {
// ensureDemoMailbox matches these paths by exact name against the profile's sub-folders and
// creates any that are missing, so these names decide whether mail lands in existing folders or in
// newly made ones.
constexpr const char* kInbox = "받은 편지함";
// The "/" makes this a second level, resolved below the kInbox folder; the sub-folder is created
// the first time a mail needs it.
constexpr const char* kProject = "받은 편지함/프로젝트";
constexpr const char* kSent = "보낸 편지함";
// Holds two old ads at 120 and 130 hours; the 130-hour one is the oldest of all, so
// ensureDemoMailbox adds it first.
constexpr const char* kDeleted = "지운 편지함";
// The single draft is also from the own address, so it gets the same To header as the sent mails.
constexpr const char* kDrafts = "임시 보관함";
}  // namespace

// The list is built on the first call and kept for the rest of the program; callers that reorder
// it, as ensureDemoMailbox does, sort a copy and leave this order untouched.
const std::vector<DemoMail>& demoMails() {
    // Each record fills DemoMail in field order: folder, sender name, sender address, subject,
    // body, then html, seen, hoursAgo, attachment and charset, with trailing fields left at their
    // defaults. There are 28 mails: 19 in the inbox, 3 in the project folder, 3 sent, 2 deleted
    // and 1 draft, so a first run of ensureDemoMailbox returns 28. Attachments end in .csv, .png,
    // .ics or .txt, the suffixes attachmentPart tells apart; the two ads with "ks_c_5601-1987"
    // have their subject, sender name and body converted to CP949.
    static const std::vector<DemoMail> mails = {
        {kInbox, "김서연", "seoyeon.kim@hanbit.example", "이번 주 금요일 팀 회식 장소 안내",
         "안녕하세요, 서연입니다.\n\n이번 주 금요일 저녁 7시에 역삼역 근처 '한솥밥'에서 팀 회식이 "
         "있습니다.\n참석 여부를 목요일까지 알려 주세요.\n\n감사합니다.\n김서연 드림",
         false, false, 2},
        {kInbox, "박준호", "junho.park@daol.example", "3분기 매출 보고서 검토 부탁드립니다",
         "팀장님,\n\n3분기 매출 보고서 초안을 첨부합니다. 지역별 표와 전년 대비 증감을 "
         "확인해 주시면 금요일까지 반영하겠습니다.\n\n박준호 올림",
         false, false, 5, "3분기_매출_요약.csv"},
        {kInbox, "Emily Carter", "emily.carter@northwind.example",
         "Shipping schedule for the October order",
         "Hi,\n\nThe October order leaves our warehouse on the 14th. Tracking numbers follow "
         "once the carrier confirms pickup.\n\nBest regards,\nEmily",
         false, true, 9},
        {kInbox, "[광고] 럭키머니", "event@lucky-money.example",
         "(광고) ★축하합니다★ 100만원 당첨! 지금 확인하세요",
         "<html><body style='font-family:sans-serif'><h1 style='color:#d00'>축하합니다!</h1>"
         "<p>고객님은 <b>100만원</b> 경품에 당첨되셨습니다.</p>"
         "<p><a href='http://lucky-money.example/claim'>지금 바로 받기</a></p>"
         "<p style='font-size:small'>수신거부: 080-000-0000</p></body></html>",
         true, false, 11},
        {kInbox, "대출상담", "loan@fast-cash.example", "(광고) 무방문 무보증 당일 대출 가능",
         "고객님 안녕하세요.\n신용등급 상관없이 당일 대출 가능합니다.\n상담 문의: 010-0000-0000\n"
         "수신을 원하지 않으시면 답장으로 '거부'라고 보내 주세요.",
         false, false, 14, nullptr, "ks_c_5601-1987"},
        {kInbox, "CodeHub Notifications", "noreply@codehub.example",
         "[pelorin/mailclient] Build passed on main",
         "<html><body><p>The build of <b>main</b> passed.</p><table border='1' cellpadding='4'>"
         "<tr><th>Job</th><th>Result</th></tr><tr><td>build</td><td "
         "style='color:green'>passed</td></tr>"
         "<tr><td>test</td><td style='color:green'>passed</td></tr></table></body></html>",
         true, true, 20},
        {kInbox, "이하늘", "haneul.lee@saebit.example", "주말 등산 사진 보내드려요",
         "지난 주말 북한산 등산 사진입니다. 날씨가 좋아서 경치가 정말 멋졌어요!\n다음에도 같이 "
         "가요 :)",
         false, false, 26, "북한산.png"},
        {kInbox, "Security Team", "security@bank-secure-login.example",
         "Urgent: verify your account within 24 hours",
         "<html><body><p>Dear customer,</p><p>We detected unusual activity. Your account will be "
         "<b>suspended</b> unless you verify it within 24 hours.</p>"
         "<p><a href='http://bank-secure-login.example/verify'>Verify now</a></p></body></html>",
         true, false, 30},
        {kInbox, "정민수", "minsu.jung@hanbit.example", "회의록: 신제품 출시 준비 회의",
         "참석: 정민수, 김서연, 박준호\n\n1. 출시일은 11월 둘째 주로 확정\n2. 보도자료 초안은 "
         "서연 님이 준비\n3. 다음 회의는 화요일 오후 2시\n\n수정할 내용이 있으면 알려 주세요.",
         false, true, 33, "회의록.txt"},
        {kInbox, "Daniel Wu", "daniel.wu@globex.example", "Invitation: quarterly partner review",
         "Hello,\n\nYou are invited to our quarterly partner review on Thursday at 10:00 KST. "
         "The calendar entry is attached.\n\nDaniel",
         false, false, 40, "partner-review.ics"},
        {kInbox, "다이어트 센터", "diet@slim-fast.example",
         "(광고) 한 달에 10kg 감량 보장!! 무료 체험",
         "<html><body><center><h2>한 달 10kg 감량 보장</h2><p>지금 신청하면 <u>무료 체험</u>!</p>"
         "<img src='http://slim-fast.example/banner.jpg'><p>수신거부는 여기를 누르세요</p>"
         "</center></body></html>",
         true, false, 44},
        {kInbox, "최유진", "yujin.choi@daol.example", "계약서 최종본 확인 요청",
         "안녕하세요, 최유진입니다.\n\n법무팀 검토를 마친 계약서 최종본을 보내드립니다. 서명 전에 "
         "7조와 12조를 한 번 더 확인해 주세요.\n\n최유진 드림",
         false, true, 50, "계약서_최종본.txt"},
        {kInbox, "Newsletter", "news@techweekly.example",
         "Tech Weekly: five tools for better email",
         "<html><body><h2>Tech Weekly</h2><ol><li>Filters that learn</li><li>Maildir "
         "everywhere</li>"
         "<li>Offline search</li><li>Keyboard-first clients</li><li>Quiet notifications</li></ol>"
         "</body></html>",
         true, true, 60},
        {kInbox, "한국택배", "delivery@hk-parcel.example",
         "[한국택배] 고객님의 택배가 배송 완료되었습니다",
         "고객님의 택배(운송장 1234-5678-9012)가 문 앞에 배송 완료되었습니다.\n이용해 주셔서 "
         "감사합니다.",
         false, true, 66},
        {kInbox, "Casino Royale Online", "vip@royal-casino.example",
         "You have 500 FREE spins waiting!!!",
         "<html><body bgcolor='#000' text='#ff0'><h1>500 FREE SPINS</h1><p>Claim your bonus now, "
         "no deposit required!</p></body></html>",
         true, false, 70},
        {kInbox, "윤지호", "jiho.yoon@saebit.example", "점심 같이 하실래요?",
         "내일 점심에 회사 앞 칼국수집 어떠세요? 12시에 로비에서 만나요.", false, false, 75},
        {kInbox, "카드 명세서", "statement@card.example", "10월 카드 이용대금 명세서",
         "<html><body><h3>10월 이용대금 명세서</h3><p>결제 예정 금액: <b>1,234,560원</b></p>"
         "<p>결제일: 11월 14일</p></body></html>",
         true, true, 90},
        {kInbox, "Sarah Kim", "sarah.kim@globex.example", "Slides for Monday's kickoff",
         "Hi team,\n\nHere are the kickoff slides as a text outline for now; the deck "
         "follows.\n\nSarah",
         false, true, 100, "kickoff-outline.txt"},
        {kInbox, "주식 리딩방", "vip@stock-tips.example", "(광고) 수익률 300% 종목 무료 추천",
         "★ 오늘의 급등주 무료 공개 ★\n지금 바로 리딩방에 입장하세요.\n수신거부: 답장으로 '거부'",
         false, false, 110, nullptr, "ks_c_5601-1987"},
        {kProject, "김서연", "seoyeon.kim@hanbit.example", "[펠로린] 필터 규칙 초안",
         "필터 규칙 초안입니다. 제목에 '(광고)'가 들어간 메일과 수신거부 문구가 있는 메일을 우선 "
         "걸러 보려고 합니다.",
         false, false, 8, "규칙_초안.txt"},
        {kProject, "박준호", "junho.park@daol.example", "[펠로린] 테스트 결과 공유",
         "<html><body><p>테스트 결과입니다.</p><ul><li>정상 메일 오탐: <b>0건</b></li>"
         "<li>스팸 탐지율: <b>97%</b></li></ul></body></html>",
         true, true, 28},
        {kProject, "Emily Carter", "emily.carter@northwind.example",
         "Spam samples for the English rules",
         "Attached are a few subject lines we see most often in English spam.", false, true, 52,
         "spam-subjects.txt"},
        {kSent, "나", "me@pelorin.example", "Re: 이번 주 금요일 팀 회식 장소 안내",
         "참석하겠습니다. 감사합니다!", false, true, 1},
        {kSent, "나", "me@pelorin.example", "Re: Shipping schedule for the October order",
         "Thanks, Emily. Please send the tracking numbers as soon as you have them.", false, true,
         8},
        {kSent, "나", "me@pelorin.example", "주간 업무 보고",
         "이번 주 업무 보고입니다.\n- 스팸 필터 규칙 정리\n- 테스트 메일함 준비\n- 다음 주: 배포 "
         "준비",
         false, true, 48, "주간보고.txt"},
        {kDeleted, "쇼핑몰", "sale@mega-shop.example", "(광고) 블랙프라이데이 최대 90% 할인",
         "<html><body><h1 style='color:red'>최대 90% 할인</h1><p>오늘 자정까지!</p></body></html>",
         true, true, 120},
        {kDeleted, "Prize Center", "winner@prize-center.example",
         "Congratulations, you won an iPhone",
         "You have been selected. Pay only the shipping fee to receive your prize.", false, true,
         130},
        {kDrafts, "나", "me@pelorin.example", "휴가 신청서 (작성 중)",
         "팀장님께,\n\n11월 20일부터 22일까지 연차 휴가를 신청합니다.", false, true, 3},
    };
    // The reference stays valid after the call; entries keep the order written here, not age
    // order, and equal hoursAgo values keep this order through the stable sort.
    return mails;
}

}  // namespace mailclient::app::demo
