// The conversation as text: what KESTRIM shows in words (its lines in the
// system window, the greeting and the replies, each help page, the
// dictionary's translations) goes, as it appears, into a live region a
// screen reader speaks, and into a list beside the picture that any visitor
// may show, scroll back and copy. The picture is not touched.

// The kinds the program tells, by number.
const KINDS = ['system', 'greeting', 'reply', 'help', 'translation', 'question'];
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
}

// Each text as the program shows it, of the kind it tells by number.
export function shown(kindNumber, text) {
  const kind = KINDS[kindNumber];
  const said = kind && words(String(text));
  if (!said) return;
  if (SPOKEN.has(kind) && live) append(live, kind, said, LIVE_KEPT);
  if (list) {
    // A visitor reading back keeps the place; one at the end follows the talk.
    const atEnd = box.scrollTop + box.clientHeight >= box.scrollHeight - 4;
    append(list, kind, said, LIST_KEPT);
    if (atEnd) box.scrollTop = box.scrollHeight;
  }
}

function showList(on) {
  box.hidden = !on;
  document.documentElement.classList.toggle('text-shown', on);
  if (on) box.scrollTop = box.scrollHeight;
  // The picture's space changed: the page lays it out again.
  window.dispatchEvent(new Event('resize'));
}

if (toggle && box) {
  toggle.addEventListener('change', () => showList(toggle.checked));
  showList(toggle.checked);
}
