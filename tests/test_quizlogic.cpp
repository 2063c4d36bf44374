/*
 * Tests the quiz's logic functions in isolation, without a database or a window, using Qt Test.
 * Most checks are data-driven: each `_data` slot builds a table of rows, and the slot of the same
 * name reads that row's columns back with QFETCH under the same names and types. The tested texts
 * are byte-limited cuts, term blanking, media paths, each kind's SQL picks and table entry, slot
 * drawing, answer lists and the results chart. Slots share no state. Each random test seeds its
 * own quiz::SlotRandom, so its outcome is fixed from run to run.
 */
#include "quizlogic/quizlogic.h"

#include <QDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <map>

class TestQuizLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // `longest` and `keep` count UTF-8 bytes, not characters. A text of at most `longest` bytes
    // stays whole. A longer one keeps at most `keep` bytes, moved back to a character boundary,
    // and gets "..." appended. So the result can be longer than `longest`, as in the 151-byte row
    // that comes back as 150 bytes plus the dots.
    void cutBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("longest");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("expected");

        // Since "ã" is two bytes in UTF-8, a148 plus "ã" is exactly 150 bytes and stays whole at
        // 150/150. a149 plus "ã" is 151 bytes, so the 150-byte cut lands inside "ã" and falls back
        // to the 149 a's.
        const QString a148(148, QLatin1Char('a'));
        const QString a149(149, QLatin1Char('a'));
        QTest::newRow("36 bytes, accent inside, whole")
            << QStringLiteral("Argamassa de assentamento reforçada") << 36 << 33
            << QStringLiteral("Argamassa de assentamento reforçada");
        // Trace: "Concreto usinado de alta resistência" is 37 bytes because "ê" takes two. That is
        // over 36, so 33 bytes are kept: "Concreto usinado de alta resist" is 31 bytes, and "ê"
        // brings it to exactly 33, a clean boundary.
        QTest::newRow("37 bytes, plain cut at 33")
            << QStringLiteral("Concreto usinado de alta resistência") << 36 << 33
            << QStringLiteral("Concreto usinado de alta resistê...");
        // ç takes bytes 32 and 33: the cut moves back to its first byte.
        QTest::newRow("37 bytes, cut inside a character")
            << QStringLiteral("Argamassas de assentamento reforçada") << 36 << 33
            << QStringLiteral("Argamassas de assentamento refor...");
        // "Laje nervurada pré-moldada " is 28 bytes, "ã" ends at byte 30, and the "o" makes 31.
        // The 30-byte keep therefore ends right after "ã".
        QTest::newRow("31 bytes at 30/30")
            << QStringLiteral("Laje nervurada pré-moldada ão") << 30 << 30
            << QStringLiteral("Laje nervurada pré-moldada ã...");
        QTest::newRow("34 bytes at 30/30, cut inside ç")
            << QStringLiteral("Bloco de concreto estrutural ção") << 30 << 30
            << QStringLiteral("Bloco de concreto estrutural ...");
        QTest::newRow("34 bytes at 36/33 stays whole")
            << QStringLiteral("Bloco de concreto estrutural ção") << 36 << 33
            << QStringLiteral("Bloco de concreto estrutural ção");
        QTest::newRow("150 bytes whole")
            << a148 + QStringLiteral("ã") << 150 << 150 << a148 + QStringLiteral("ã");
        QTest::newRow("151 bytes, last character straddles the cut")
            << a149 + QStringLiteral("ã") << 150 << 150 << a149 + QStringLiteral("...");
        QTest::newRow("151 plain bytes") << QString(151, QLatin1Char('b')) << 150 << 150
                                         << QString(150, QLatin1Char('b')) + QStringLiteral("...");
        QTest::newRow("empty") << QString() << 36 << 33 << QString();
        // A three-byte character (€) straddling the cut is dropped whole.
        QTest::newRow("three-byte character")
            << QString(31, QLatin1Char('x')) + QStringLiteral("€€") << 36 << 33
            << QString(31, QLatin1Char('x')) + QStringLiteral("...");
    }

    void cutBytes()
    {
        QFETCH(QString, text);
        QFETCH(int, longest);
        QFETCH(int, keep);
        QFETCH(QString, expected);
        const QString cut = quiz::cutBytes(text, longest, keep);
        QCOMPARE(cut, expected);
        // A cut through a multi-byte character would decode to U+FFFD. This check rejects such
        // output on its own, apart from the expected text.
        QVERIFY(!cut.contains(QChar::ReplacementCharacter));
    }

    // The term is matched without regard to case, including accented capitals, and also inside
    // longer words. Each match becomes `underscores` underscores, whatever the term's own length:
    // "Cúpula" has six letters but becomes five underscores.
    void blankTerm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("underscores");
        QTest::addColumn<QString>("expected");

        QTest::newRow("other capitals, every occurrence")
            << QStringLiteral("Argamassa é a mistura; a ARGAMASSA une, e a argamassa seca.")
            << QStringLiteral("Argamassa") << 9
            << QStringLiteral("_________ é a mistura; a _________ une, e a _________ seca.");
        QTest::newRow("accented capitals")
            << QStringLiteral("A CÚPULA cobre; cúpula é meia esfera.") << QStringLiteral("Cúpula")
            << 5 << QStringLiteral("A _____ cobre; _____ é meia esfera.");
        QTest::newRow("inside a longer word")
            << QStringLiteral("Vigas e vigamentos.") << QStringLiteral("viga") << 5
            << QStringLiteral("_____s e _____mentos.");
        QTest::newRow("absent") << QStringLiteral("Peça do telhado.") << QStringLiteral("Viga") << 9
                                << QStringLiteral("Peça do telhado.");
        // An empty term leaves the text unchanged instead of matching everywhere.
        QTest::newRow("empty term")
            << QStringLiteral("Texto.") << QString() << 9 << QStringLiteral("Texto.");
        // The whole term, apostrophe included, is one match. The lone "água" later in the text
        // stays, because only the full term is blanked.
        QTest::newRow("apostrophe")
            << QStringLiteral("A caixa d'água guarda água.") << QStringLiteral("Caixa d'água") << 5
            << QStringLiteral("A _____ guarda água.");
    }

    void blankTerm()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(int, underscores);
        QFETCH(QString, expected);
        QCOMPARE(quiz::blankTerm(text, term, underscores), expected);
    }

    // Every row fits dropping the last four characters of the picture name (the dot and a
    // three-letter extension) and prefixing "./media/". So "a.pn" and an empty name both give just
    // the folder.
    void mediaPath_data()
    {
        QTest::addColumn<QString>("imagem");
        QTest::addColumn<QString>("expected");
        QTest::newRow("jpg") << QStringLiteral("andaime.jpg") << QStringLiteral("./media/andaime");
        QTest::newRow("four characters") << QStringLiteral("a.pn") << QStringLiteral("./media/");
        QTest::newRow("empty") << QString() << QStringLiteral("./media/");
        QTest::newRow("accents") << QStringLiteral("cúpula.png")
                                 << QStringLiteral("./media/cúpula");
    }

    void mediaPath()
    {
        QFETCH(QString, imagem);
        QFETCH(QString, expected);
        // The expected path goes through QDir::toNativeSeparators, so the test holds on platforms
        // whose separator is a backslash.
        QCOMPARE(quiz::mediaPath(imagem), QDir::toNativeSeparators(expected));
    }

    // The picks of each kind, as the statements SQLite runs for them.
    void picks_data()
    {
        // `correctStart` is the correct-answer statement up to its exclusions. `condition` is
        // added once per excluded value. `distractors` is the complete distractor statement, and
        // `prompt` is the column shown with the term.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("correctStart");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("distractors");
        QTest::addColumn<QString>("prompt");

        // The `""` literals depend on SQLite reading a double-quoted string it cannot resolve as a
        // name as text. A connection that turns that reading off refuses these statements.
        const QString pictures =
            R"(SELECT * FROM verbetes WHERE imagem <> "" AND nome <> ? ORDER BY RANDOM() LIMIT 5)";
        const QString names = "SELECT * FROM verbetes WHERE nome <> ? ORDER BY RANDOM() LIMIT 5";
        // Both `correctStart` and `condition` end in a space. The test joins them directly to
        // "ORDER BY RANDOM() LIMIT 1", so those spaces are what keep the words apart.
        QTest::newRow("1") << 1 << R"(SELECT nome,imagem FROM verbetes WHERE imagem <> "" )"
                           << "AND nome <> ? " << pictures << "imagem";
        QTest::newRow("2") << 2 << R"(SELECT nome,significado FROM verbetes WHERE nome <> "" )"
                           << "AND nome <> ? " << names << "significado";
        QTest::newRow("3")
            << 3 << R"(SELECT nome,ingles FROM verbetes WHERE ingles <> "" )"
            << "AND nome <> ? "
            << R"(SELECT * FROM verbetes WHERE ingles <> "" AND nome <> ? ORDER BY RANDOM() LIMIT 5)"
            << "ingles";
        // Kind 4 excludes by `ingles`, not `nome`, in both the correct-answer conditions and the
        // distractor statement.
        QTest::newRow("4")
            << 4 << R"(SELECT nome,ingles FROM verbetes WHERE ingles <> "" )"
            << "AND ingles <> ? "
            << R"(SELECT * FROM verbetes WHERE ingles <> "" AND ingles <> ? ORDER BY RANDOM() LIMIT 5)"
            << "ingles";
        QTest::newRow("5") << 5 << R"(SELECT nome,imagem FROM verbetes WHERE imagem <> "" )"
                           << "AND nome <> ? " << pictures << "imagem";
        QTest::newRow("6") << 6 << R"(SELECT nome,significado FROM verbetes WHERE nome <> "" )"
                           << "AND nome <> ? " << names << "significado";
        QTest::newRow("7")
            << 7 << R"(SELECT nome,sinonimos FROM verbetes WHERE sinonimos <> "" )"
            << "AND nome <> ? "
            << R"(SELECT * FROM verbetes WHERE sinonimos <> "" AND nome <> ? ORDER BY RANDOM() LIMIT 5)"
            << "sinonimos";
    }

    void picks()
    {
        QFETCH(int, kind);
        QFETCH(QString, correctStart);
        QFETCH(QString, condition);
        QFETCH(QString, distractors);
        QFETCH(QString, prompt);
        const lookup::Pick first = quiz::correctAnswerPick(kind, {});
        // With no earlier answers there is no `AND` condition and nothing is bound.
        QCOMPARE(lookup::pickSql(first), correctStart + "ORDER BY RANDOM() LIMIT 1");
        QCOMPARE(lookup::pickValues(first), QVariantList());
        // Each earlier question's value adds a condition, bound in order.
        const QStringList three = {"a", "b'c", ""};
        // The values are bound as parameters in list order, so the quote in "b'c" and the empty
        // string need no escaping. Three values give three copies of the condition.
        const lookup::Pick later = quiz::correctAnswerPick(kind, three);
        QCOMPARE(lookup::pickSql(later),
                 correctStart + condition.repeated(3) + "ORDER BY RANDOM() LIMIT 1");
        QCOMPARE(lookup::pickValues(later), (QVariantList{"a", "b'c", ""}));
        // A distractor pick always has exactly one excluded value, bound once, and asks for five
        // rows.
        const lookup::Pick others = quiz::distractorPick(kind, "x");
        QCOMPARE(lookup::pickSql(others), distractors);
        QCOMPARE(lookup::pickValues(others), QVariantList{"x"});
        QCOMPARE(quiz::promptColumn(kind), prompt);
    }

    // The table of kinds, field by field: the window only follows it.
    void kindTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("questionIsPicture");
        QTest::addColumn<int>("questionBlanks");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QList<int>>("correctCut");
        QTest::addColumn<QList<int>>("distractorCut");
        QTest::addColumn<int>("choiceBlanks");
        // The option (in number order) of each choice, the correct one first.
        QTest::addColumn<QList<int>>("options");
        QTest::addColumn<bool>("focusNext");

        // Layouts are compared as ints because the `layout` column holds an int.
        const int options = int(quiz::Layout::Options);
        // The slot places of the Options layout are five values 32 apart. The Pictures layout
        // below steps by 128, and the Descriptions layout by 64.
        const QList<int> rows{56, 88, 120, 152, 184};
        const QList<int> inOrder{0, 1, 2, 3, 4};
        const QList<int> reversed{4, 3, 2, 1, 0};
        // These are the longest/keep byte limits that quiz::cutBytes takes, as tested above.
        const QList<int> optionCut{36, 33};
        // Kind 1 cuts its correct choice at 30/30 but its distractors at 36/33. The shownTexts
        // rows below show the same 34-byte text cut in one case and kept whole in the other.
        QTest::newRow("1 picture/term") << 1 << "nome"
                                        << "nome"
                                        << "nome"
                                        << "imagem" << true << 0 << options << rows << "nome"
                                        << QList<int>{30, 30} << optionCut << 0 << inOrder << true;
        // `reversed` means choice c is shown as option 4 - c, so the correct choice (choice 0) is
        // option 4. With `inOrder`, it is option 0.
        QTest::newRow("2 definition/term")
            << 2 << "nome"
            << "nome"
            << "nome"
            << "significado" << false << 9 << options << rows << "nome" << optionCut << optionCut
            << 0 << reversed << false;
        QTest::newRow("3 English/Portuguese") << 3 << "nome"
                                              << "nome"
                                              << "nome"
                                              << "ingles" << false << 0 << options << rows << "nome"
                                              << optionCut << optionCut << 0 << inOrder << false;
        QTest::newRow("4 Portuguese/English") << 4 << "ingles"
                                              << "ingles"
                                              << "ingles"
                                              << "nome" << false << 0 << options << rows << "ingles"
                                              << optionCut << optionCut << 0 << inOrder << false;
        QTest::newRow("5 term/pictures")
            << 5 << "nome"
            << "nome"
            << "nome"
            << "nome" << false << 0 << int(quiz::Layout::Pictures)
            << QList<int>{24, 152, 280, 408, 536} << "imagem" << QList<int>{0, 0}
            << QList<int>{0, 0} << 0 << inOrder << false;
        // Kind 6 lists definitions: its choices are cut at 150 bytes and blanked with five
        // underscores.
        QTest::newRow("6 term/definition")
            << 6 << "nome"
            << "significado"
            << "nome"
            << "nome" << false << 0 << int(quiz::Layout::Descriptions)
            << QList<int>{56, 120, 184, 248, 312} << "significado" << QList<int>{150, 150}
            << QList<int>{150, 150} << 5 << reversed << false;
        QTest::newRow("7 synonyms/term") << 7 << "nome"
                                         << "nome"
                                         << "nome"
                                         << "sinonimos" << false << 0 << options << rows << "nome"
                                         << optionCut << optionCut << 0 << inOrder << false;
    }

    void kindTable()
    {
        QFETCH(int, kind);
        QFETCH(QString, excluded);
        QFETCH(QString, answer);
        QFETCH(QString, listed);
        QFETCH(QString, question);
        QFETCH(bool, questionIsPicture);
        QFETCH(int, questionBlanks);
        QFETCH(int, layout);
        QFETCH(QList<int>, places);
        QFETCH(QString, choice);
        QFETCH(QList<int>, correctCut);
        QFETCH(QList<int>, distractorCut);
        QFETCH(int, choiceBlanks);
        QFETCH(QList<int>, options);
        QFETCH(bool, focusNext);
        const quiz::Kind& k = quiz::kind(kind);
        // Comparing addresses proves that kind(n) returns a reference to the stored entry at index
        // n - 1, not a copy, and that kinds are numbered from 1.
        QCOMPARE(&quiz::kinds()[size_t(kind - 1)], &k);
        QCOMPARE(k.number, kind);
        QCOMPARE(quiz::columnName(k.excluded), excluded);
        QCOMPARE(quiz::columnName(k.answer), answer);
        QCOMPARE(quiz::columnName(k.listed), listed);
        QCOMPARE(quiz::columnName(k.question), question);
        QCOMPARE(k.questionIsPicture, questionIsPicture);
        QCOMPARE(k.questionBlanks, questionBlanks);
        QCOMPARE(int(k.layout), layout);
        const auto& slotPlaces = quiz::slotPlaces(k.layout);
        QCOMPARE(QList<int>(slotPlaces.begin(), slotPlaces.end()), places);
        QCOMPARE(quiz::columnName(k.choice), choice);
        QCOMPARE((QList<int>{k.correctCut.longest, k.correctCut.keep}), correctCut);
        QCOMPARE((QList<int>{k.distractorCut.longest, k.distractorCut.keep}), distractorCut);
        QCOMPARE(k.choiceBlanks, choiceBlanks);
        // `correctOption` must equal the first listed option, since the correct row is always
        // choice 0.
        QCOMPARE(k.correctOption, options.first());
        for (int c = 0; c < 5; ++c)
            QCOMPARE(quiz::optionOf(k, c), options[c]);
        QCOMPARE(k.focusNext, focusNext);
        // Everything taken from the correct row is in its select list.
        for (const quiz::Column c : {k.excluded, k.answer, k.listed, k.question, k.choice})
            QVERIFY(c == quiz::Column::Nome || c == k.prompt);
    }

    void shownTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("isQuestion");
        QTest::addColumn<bool>("correct");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString term = QStringLiteral("Telha");
        const QString long34 = QStringLiteral("Bloco de concreto estrutural ção");
        // "Viga e TELHA " is 13 bytes, plus 136 b's makes 149, and "ã" brings d151 to 151 bytes.
        const QString b136(136, QLatin1Char('b'));
        const QString d151 = QStringLiteral("Viga e TELHA ") + b136 + QStringLiteral("ã");
        QTest::newRow("1, correct cut at 30")
            << 1 << false << true << long34 << QStringLiteral("Bloco de concreto estrutural ...");
        QTest::newRow("1, distractor whole at 36") << 1 << false << false << long34 << long34;
        // Kind 2's question blanks every casing of the term with nine underscores, while its
        // correct choice is left as it is.
        QTest::newRow("2, question blanked")
            << 2 << true << false << QStringLiteral("A telha cobre; TELHA.")
            << QStringLiteral("A _________ cobre; _________.");
        QTest::newRow("2, correct not blanked") << 2 << false << true << term << term;
        QTest::newRow("3, question as it is")
            << 3 << true << false << QStringLiteral("Telha roof") << QStringLiteral("Telha roof");
        QTest::newRow("4, question as it is") << 4 << true << false << term << term;
        QTest::newRow("4, distractor cut at 33")
            << 4 << false << false << QStringLiteral("Concreto usinado de alta resistência")
            << QStringLiteral("Concreto usinado de alta resistê...");
        // Trace: 151 bytes is over 150, so the cut falls inside "ã" and leaves 149 bytes plus
        // "...". Then "TELHA" is blanked with the kind's five underscores.
        QTest::newRow("6, description cut, then blanked")
            << 6 << false << false << d151
            << QStringLiteral("Viga e _____ ") + b136 + QStringLiteral("...");
        QTest::newRow("6, correct blanked")
            << 6 << false << true << QStringLiteral("telha de barro")
            << QStringLiteral("_____ de barro");
        QTest::newRow("7, question as it is") << 7 << true << false << term << term;
    }

    void shownTexts()
    {
        QFETCH(int, kind);
        QFETCH(bool, isQuestion);
        QFETCH(bool, correct);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const quiz::Kind& k = quiz::kind(kind);
        const QString term = QStringLiteral("Telha");
        // The term is always "Telha" here, so each row's expected blanks replace that word.
        QCOMPARE(isQuestion ? quiz::questionText(k, value, term)
                            : quiz::choiceText(k, value, term, correct),
                 expected);
    }

    // The same `used` set goes to each call. Five calls must return 0 to 4 once each, and a sixth
    // must return -1, meaning no slot is left.
    void drawSlotFillsEverySlotOnce()
    {
        quiz::SlotRandom random;
        // Seeding once before the 200 rounds lets each round continue the generator's history
        // rather than repeat the first round.
        random.reseed(1000);
        for (int round = 0; round < 200; ++round) {
            QSet<int> used;
            QList<int> got;
            for (int i = 0; i < 5; ++i)
                got.append(quiz::drawSlot(used, random));
            std::sort(got.begin(), got.end());
            QCOMPARE(got, (QList<int>{0, 1, 2, 3, 4}));
            QCOMPARE(quiz::drawSlot(used, random), -1);
        }
    }

    // Over many questions every one of the 120 arrangements is about equally
    // likely (chi-square with 119 degrees of freedom; its 99.99th percentile is
    // about 185). The seed is fixed, so the outcome is too.
    void arrangementsAreUniform()
    {
        // Reseeding with the same value before every question still has to reach all 120
        // arrangements. This matches the next test, where reseeding does not restart the sequence.
        quiz::SlotRandom random;
        std::map<std::array<int, 5>, int> counts;
        const int draws = 24000;
        for (int q = 0; q < draws; ++q) {
            random.reseed(1000); // an unchanging clock, as in a fast run
            QSet<int> used;
            std::array<int, 5> arrangement{};
            for (int& slot : arrangement)
                slot = quiz::drawSlot(used, random);
            ++counts[arrangement];
        }
        // All 5! = 120 orders of five slots must occur.
        QCOMPARE(int(counts.size()), 120);
        // 24000 draws over 120 arrangements expect 200 of each.
        const double expected = draws / 120.0;
        double chi2 = 0;
        for (const auto& [arrangement, n] : counts)
            chi2 += (n - expected) * (n - expected) / expected;
        QVERIFY2(chi2 < 185, qPrintable(QString::number(chi2)));
    }

    // Two reseeds with the same value on one object give different draws. A fresh object seeded
    // the same way repeats the first run. So the result depends on the seed value and on the
    // object's earlier draws together.
    void sameTickStillGivesNewDraws()
    {
        quiz::SlotRandom a;
        QList<int> first, second;
        a.reseed(5000);
        for (int i = 0; i < 16; ++i)
            first.append(a.draw20());
        a.reseed(5000);
        for (int i = 0; i < 16; ++i)
            second.append(a.draw20());
        QVERIFY(first != second);

        // The same history gives the same draws: tests can rely on the seed.
        quiz::SlotRandom b;
        b.reseed(5000);
        QList<int> again;
        for (int i = 0; i < 16; ++i)
            again.append(b.draw20());
        QCOMPARE(again, first);
        // draw20 must stay within 0 to 19.
        for (int v : first)
            QVERIFY(v >= 0 && v < 20);
    }

    // The first answer is stored without a separator, and each later one is joined with ", ".
    void answersList()
    {
        QString list;
        list = quiz::appendAnswer(list, QStringLiteral("Viga"));
        QCOMPARE(list, QStringLiteral("Viga"));
        list = quiz::appendAnswer(list, QStringLiteral("Caixa d'água"));
        list = quiz::appendAnswer(list, QStringLiteral("Telha"));
        QCOMPARE(list, QStringLiteral("Viga, Caixa d'água, Telha"));
        QCOMPARE(quiz::questionTitle(3, 20), QStringLiteral("Questão 3/20"));
        QCOMPARE(quiz::questionCaption(100, 100), QStringLiteral("100/100"));
    }

    // The rows fit `green` as 200 * right / count and `percent` as 100 * right / count, each
    // rounded to the nearest integer. For example, 20 of 30 gives 133.3 -> 133 and 66.7 -> 67.
    void results_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("percent");

        QTest::newRow("13 of 20") << 13 << 20 << 130 << 65;
        QTest::newRow("1 of 30") << 1 << 30 << 7 << 3;
        QTest::newRow("20 of 30") << 20 << 30 << 133 << 67;
        QTest::newRow("none") << 0 << 20 << 0 << 0;
        QTest::newRow("all") << 50 << 50 << 200 << 100;
        QTest::newRow("29 of 30") << 29 << 30 << 193 << 97;
        QTest::newRow("1 of 100") << 1 << 100 << 2 << 1;
        // Halves go to the even neighbour: 1/8 of 100 is 12.5 -> 12, of 200 is 25.
        QTest::newRow("tie to even") << 1 << 8 << 25 << 12;
        // 3/8 of 100 is 37.5, whose even neighbour is 38, so a tie can also round up.
        QTest::newRow("tie to even, upwards") << 3 << 8 << 75 << 38;
    }

    void results()
    {
        QFETCH(int, right);
        QFETCH(int, count);
        QFETCH(int, green);
        QFETCH(int, percent);
        // Both bars end at 315 and their heights add up to 200. Each label sits 20 above its bar's
        // top, and the two percentages add up to 100.
        const quiz::ResultsChart c = quiz::resultsChart(right, count);
        QCOMPARE(c.greenHeight, green);
        QCOMPARE(c.redHeight, 200 - green);
        QCOMPARE(c.greenTop + c.greenHeight, 315);
        QCOMPARE(c.redTop + c.redHeight, 315);
        QCOMPARE(c.rightPercent, percent);
        QCOMPARE(c.wrongPercent, 100 - percent);
        QCOMPARE(c.rightLabelTop, c.greenTop - 20);
        QCOMPARE(c.wrongLabelTop, c.redTop - 20);
    }

    void resultTexts()
    {
        // The lines are joined with CRLF, and the answer list follows in parentheses.
        QCOMPARE(quiz::rightAnswersText(13, 20, QStringLiteral("Viga, Telha")),
                 QStringLiteral("Acertos:\r\nVocê acertou 13 de 20 questões.\r\n(Viga, Telha)"));
        // The wrong count is derived as count - right (20 - 13 = 7). An empty answer list still
        // prints its parentheses.
        QCOMPARE(quiz::wrongAnswersText(13, 20, QString()),
                 QStringLiteral("Erros:\r\nVocê errou 7 de 20 questões.\r\n()"));
    }
};

QTEST_GUILESS_MAIN(TestQuizLogic)
#include "test_quizlogic.moc"
