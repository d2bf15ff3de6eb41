// The message line under the picture: what the page has to tell, one line a
// topic, the lasting ones (the store, the tabs, speech) above the passing
// note of the last thing done. Each line is a sentence with one full stop,
// whatever its parts ended with.
const line = document.getElementById('message');
const told = new Map();

export function sentence(text) {
  const said = String(text).trim();
  if (!said || /[?!]$/.test(said)) return said;
  return said.replace(/[.\s]+$/, '') + '.';
}

export function tell(topic, text) {
  if (text) told.set(topic, sentence(text)); else told.delete(topic);
  line.textContent = Array.from(told.values()).join('\n');
}

export function say(text) { tell('note', text); }
