// The conversation as text: what KESTRIM shows in words (its lines in the
// system window, the greeting and the replies, each help page, the
// dictionary's translations) goes, as it appears, into a live region a
// screen reader speaks, and into a list beside the picture that any visitor
// may show, scroll back and copy. The reference the help viewer selects is
// said, and marked in its page's text. On a phone held upright the list
// fills the space under the row of keys. The picture is not touched.

// The kinds the program tells, by number.
const KINDS = ['system', 'greeting', 'reply', 'help', 'translation', 'question', 'reference'];
// How a kind reads in words; the system window's lines speak for themselves.
const LABELS = { reply: 'KESTRIM: ', greeting: 'KESTRIM: ', question: 'You: ',
                 help: 'Help page: ', translation: 'Translation: ' };
// The visitor's own question is not read out again: the screen reader has
// already spoken the typing. The list shows it, so the talk reads whole.
const SPOKEN = new Set(['system', 'greeting', 'reply', 'help', 'translation']);
// A live region only needs what is new; the list keeps a long talk.
const LIVE_KEPT = 40, LIST_KEPT = 2000;

const live = document.getElementById('spoken');
const box = document.getElementById('transcript');
const list = document.getElementById('transcript-lines');
const toggle = document.getElementById('show-text');

// The screen's blanks are layout: each line loses its outer blanks and
// empty lines go; a text left with nothing is not told.
function words(text) {
  return text.split('\n').map((l) => l.trim()).filter((l) => l)
      .join('\n');
}

function append(parent, kind, text, kept) {
  const line = document.createElement('p');
  line.className = 'said-' + kind;
  line.textContent = (LABELS[kind] || '') + text;
  parent.appendChild(line);
  while (parent.childElementCount > kept) parent.firstElementChild.remove();
  return line;
}

// The help page last listed, and its text as the program gave it, in which
// the selected reference is found by its line and column.
let helpListed = null;

// The help page's text in the list again, with the reference at (line,
// column) of the program's text marked; nothing is marked without words.
function markReference(line, column, said) {
  const listed = helpListed;
  if (!listed || !listed.p.isConnected) return;
  listed.p.textContent = LABELS.help;
  let first = true;
  listed.text.split('\n').forEach((raw, i) => {
    const text = raw.trim();
    if (!text) return;
    if (!first) listed.p.append('\n');
    first = false;
    const lead = raw.length - raw.trimStart().length;
    let at = i === line && said ? text.indexOf(said, Math.max(0, column - lead)) : -1;
    if (at < 0 && i === line && said) at = text.indexOf(said);
    if (at < 0) {
      listed.p.append(text);
      return;
    }
    const mark = document.createElement('mark');
    mark.textContent = said;
    listed.p.append(text.slice(0, at), mark, text.slice(at + said.length));
  });
}

// "number count line column words", as the help viewer tells it.
function referenceSelected(text) {
  const told = /^(\d+) (\d+) (-?\d+) (\d+) ([^]*)$/.exec(text);
  if (!told) return;
  const said = told[5].trim();
  if (live) {
    append(live, 'reference', 'Reference ' + told[1] + ' of ' + told[2] +
           (said ? ': ' + said : ''), LIVE_KEPT);
  }
  markReference(Number(told[3]), Number(told[4]), said);
}

// Each text as the program shows it, of the kind it tells by number.
export function shown(kindNumber, text) {
  const kind = KINDS[kindNumber];
  if (kind === 'reference') {
    referenceSelected(String(text));
    return;
  }
  const said = kind && words(String(text));
  if (!said) return;
  if (SPOKEN.has(kind) && live) append(live, kind, said, LIVE_KEPT);
  if (list) {
    // A visitor reading back keeps the place; one at the end follows the talk.
    const atEnd = box.scrollTop + box.clientHeight >= box.scrollHeight - 4;
    const line = append(list, kind, said, LIST_KEPT);
    if (kind === 'help') {
      // One mark in the list: the selection on the page now up.
      if (helpListed && helpListed.p.isConnected) markReference(-1, 0, '');
      helpListed = { p: line, text: String(text) };
    }
    if (atEnd) box.scrollTop = box.scrollHeight;
  }
}

// A phone held upright has the space under its keys for the list, which is
// always shown there; elsewhere the visitor's box says.
const upright = window.matchMedia ? matchMedia('(orientation: portrait)') : null;
function listWanted() {
  const touch = document.documentElement.classList.contains('touch');
  return toggle.checked || (touch && !!upright && upright.matches);
}

function showList() {
  const on = listWanted();
  if (box.hidden === !on) return;
  box.hidden = !on;
  document.documentElement.classList.toggle('text-shown', on);
  if (on) box.scrollTop = box.scrollHeight;
  // The picture's space changed: the page lays it out again.
  window.dispatchEvent(new Event('resize'));
}

if (toggle && box) {
  box.hidden = true;
  toggle.addEventListener('change', showList);
  if (upright && upright.addEventListener) upright.addEventListener('change', showList);
  // The page learns it is on a touch screen as it goes (touch.js).
  new MutationObserver(showList).observe(document.documentElement,
                                         { attributes: true, attributeFilter: ['class'] });
  showList();
}
