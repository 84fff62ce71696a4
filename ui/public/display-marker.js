// Runs before the first paint, ahead of the deferred app bundle: the display window's
// document takes its black background at once, so the audience never sees a theme colour.
// The rule is the app's own "is display window" rule (router/presenterDisplay.ts); a unit
// test holds the two to the same answers.
;(function markDisplayWindow() {
  var path = window.location.hash.replace(/^#/, '').split(/[?#]/, 1)[0] || ''
  if (path === '/presenter-display' || path === '/presenter-display/') {
    document.documentElement.classList.add('is-presenter-display')
  }
})()
