// Runs before the first paint, ahead of the deferred app bundle: a display window's document
// (the audience's or the stage's) takes its black background at once, so no theme colour shows.
// The rule is the app's own "is display window" rule (router/presenterDisplay.ts); a unit
// test holds the two to the same answers.
;(function markDisplayWindow() {
  var path = window.location.hash.replace(/^#/, '').split(/[?#]/, 1)[0] || ''
  var route = path.replace(/\/$/, '')
  if (route === '/presenter-display' || route === '/stage-display') {
    document.documentElement.classList.add('is-presenter-display')
  }
})()
